#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Ausfuehren.h"
#include "Fortschritt.h"
#include "LangeArbeit.h"
#include "Schriften.h"
#include "TMemo.h"
#include "Textdatei.h"
#include "Umwandlung.h"

namespace umlautix {
namespace {

using test::BeimErstenSchrittAbbrechen;
using test::Zeilen;

constexpr std::size_t kEinStueck = std::size_t{1} << 30;

// Two fields as the main window has them: one that takes every text in one
// piece, as the reference, and one that takes it in small pieces.
class StueckweiseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fenster = std::make_unique<QWidget>();
    fenster->setFont(FensterSchrift());
    fenster->resize(1720, 600);
    referenz = new TMemo(fenster.get());
    referenz->setGeometry(8, 8, 841, 569);
    feld = new TMemo(fenster.get());
    feld->setGeometry(860, 8, 841, 569);
    fenster->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
    TMemo::SetStueckgroesse(kStueck);
  }
  void TearDown() override { TMemo::SetStueckgroesse(bisher_); }

  void InEinemStueck(const std::function<void()>& tun) {
    TMemo::SetStueckgroesse(kEinStueck);
    tun();
    TMemo::SetStueckgroesse(kStueck);
  }

  // What the widget itself lays out: every block laid out, lines counted.
  static int WidgetZeilen(const TMemo& memo) {
    int zeilen = 0;
    auto* doc = memo.document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
      doc->documentLayout()->blockBoundingRect(b);
      zeilen += b.layout()->lineCount();
    }
    if (doc->lastBlock().length() <= 1) --zeilen;
    return zeilen;
  }

  // Both fields hold the same text, counted and laid out alike.
  void GleichWieReferenz() {
    EXPECT_EQ(feld->GanzerText(), referenz->GanzerText());
    EXPECT_EQ(feld->TextLaenge(), referenz->TextLaenge());
    EXPECT_EQ(feld->document()->blockCount(), referenz->document()->blockCount());
    EXPECT_EQ(feld->ZeilenAnzahl(), referenz->ZeilenAnzahl());
    EXPECT_EQ(feld->ZeilenAnzahl(), WidgetZeilen(*feld));
  }

  static constexpr std::size_t kStueck = 7;
  const std::size_t bisher_ = TMemo::Stueckgroesse();
  std::unique_ptr<QWidget> fenster;
  TMemo* referenz = nullptr;
  TMemo* feld = nullptr;
};

struct Fall {
  const char* name;
  std::string text;
};

class Texte : public StueckweiseTest, public ::testing::WithParamInterface<Fall> {};

// Pieces give the text, the line breaks, the line count (the layout's own)
// and the fresh state of a whole-text replacement exactly as one piece.
TEST_P(Texte, InStueckenWieInEinemStueck) {
  const std::string& text = GetParam().text;
  InEinemStueck([&] { referenz->ErsetzeGanzenText(text); });
  feld->ErsetzeGanzenText("vorher\r\nanders");
  feld->SetSelektion(3, 4);
  QTest::keyClicks(feld, "x");

  EXPECT_TRUE(feld->ErsetzeGanzenText(text));
  GleichWieReferenz();
  EXPECT_EQ(feld->SelStart(), 0);
  EXPECT_EQ(feld->SelLength(), 0);
  EXPECT_EQ(feld->verticalScrollBar()->value(), 0);
  EXPECT_FALSE(feld->document()->isUndoAvailable());
  EXPECT_FALSE(LangeArbeit::Laeuft());

  // The field is an ordinary one again: edits can be undone.
  QTest::keyClicks(feld, "y");
  EXPECT_TRUE(feld->document()->isUndoAvailable());
  EXPECT_EQ(feld->GanzerText().substr(0, 1), "y");
}

std::string AlleBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s + "\r\n" + s;
}

INSTANTIATE_TEST_SUITE_P(
    Texte, Texte,
    ::testing::Values(
        Fall{"prosa", Zeilen(40, "Gr\xF6\xDF" "e und F\xFC\xDF" "e, Zeile ")},
        Fall{"lange_zeile", Zeilen(3, "kurz ") + std::string(3000, 'w') + " " +
                                std::string(200, 'v') + "\r\nende"},
        Fall{"tabulatoren", Zeilen(30, "\tein\tTab\x81 ")},
        Fall{"leere_zeilen", "a\r\n\r\n\r\n\r\n\r\n\r\nb\r\n\r\n"},
        Fall{"einzelne_cr_lf", "eins\rzwei\ndrei\r\n\n\rvier\r\r\nf\xFC" "nf"},
        Fall{"alle_bytes", AlleBytes()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StueckweiseTest, LadenInStueckenGibtDenTextDerDatei) {
  QTemporaryDir ordner;
  const std::string pfad = (ordner.path() + "/datei.txt").toStdString();
  const std::string bytes = "eins\rzwei\ndrei\r\n" + Zeilen(20, "\xC4pfel ") + "\r\rende\n";
  std::ofstream(pfad, std::ios::binary) << bytes;
  const std::string gelesen = TextdateiLesen(pfad, TMemo::Kapazitaet);
  InEinemStueck([&] { ASSERT_TRUE(referenz->Laden(QString::fromStdString(pfad))); });

  EXPECT_TRUE(feld->Laden(QString::fromStdString(pfad)));
  EXPECT_EQ(feld->GanzerText(), gelesen);
  GleichWieReferenz();
  EXPECT_EQ(feld->SelStart(), 0);
  EXPECT_FALSE(feld->document()->isUndoAvailable());
}

TEST_F(StueckweiseTest, UmwandelnStueckweiseWieAufEinmal) {
  const std::string text = Zeilen(30, "a&b<c> ");
  const TMemo::Umwandler umwandeln = [](std::string_view s) {
    std::string aus;
    for (const char c : s) aus += c == '&' ? std::string("&amp;") : std::string(1, c);
    return aus;
  };
  InEinemStueck([&] {
    referenz->ErsetzeGanzenText(text);
    referenz->GanzenTextUmwandeln(umwandeln);
  });
  struct Zustand {
    const char* name;
    std::function<void()> vorbereiten;
  };
  // Read from the bytes kept since the replacement, and after an edit from
  // the field itself.
  for (const Zustand& zustand :
       {Zustand{"behaltene Bytes", [&] { feld->ErsetzeGanzenText(text); }},
        Zustand{"nach einer Eingabe", [&] {
                  feld->ErsetzeGanzenText(text.substr(1));
                  QTest::keyClicks(feld, QString(QChar(text[0])));
                }}}) {
    SCOPED_TRACE(zustand.name);
    zustand.vorbereiten();
    ASSERT_EQ(feld->GanzerText(), text);
    EXPECT_TRUE(feld->GanzenTextUmwandeln(umwandeln));
    GleichWieReferenz();
    EXPECT_EQ(feld->SelStart(), 0);

    // The whole text selected: the caret ends after it.
    feld->ErsetzeGanzenText(text);
    feld->AllesMarkieren();
    EXPECT_TRUE(feld->SelektionUmwandeln(umwandeln));
    GleichWieReferenz();
    EXPECT_EQ(feld->SelStart(), feld->TextLaenge());
    EXPECT_EQ(feld->SelLength(), 0);
    EXPECT_FALSE(feld->document()->isUndoAvailable());
  }
}

std::string HinOhneKlammer(std::string_view text) { return Umwandeln(text, HinOhneKlammerFolge); }

// The pieces' results together are held to MaxLength, as one result is:
// one character too many and the field stays as it was.
TEST_F(StueckweiseTest, UmwandelnInStueckenHaeltDieKapazitaet) {
  const std::string text = Zeilen(30, "a&b ");
  const std::string umgewandelt = HinOhneKlammer(text);
  const TMemo::Umwandler umwandeln = HinOhneKlammer;
  struct Befehl {
    const char* name;
    std::function<bool()> ausfuehren;
  };
  for (const Befehl& befehl :
       {Befehl{"ganzer Text", [&] { return feld->GanzenTextUmwandeln(umwandeln); }},
        Befehl{"ganzer Text markiert", [&] {
                 feld->AllesMarkieren();
                 return feld->SelektionUmwandeln(umwandeln);
               }}}) {
    SCOPED_TRACE(befehl.name);
    feld->SetMaxLength(umgewandelt.size() - 1);
    feld->ErsetzeGanzenText(text);
    EXPECT_THROW(befehl.ausfuehren(), PlattformFehler);
    EXPECT_EQ(feld->GanzerText(), text);
    EXPECT_FALSE(LangeArbeit::Laeuft());

    feld->SetMaxLength(umgewandelt.size());
    EXPECT_TRUE(befehl.ausfuehren());
    EXPECT_EQ(feld->GanzerText(), umgewandelt);
  }
}

// The field keeps its old text until the new one is complete, so
// "Abbrechen" may be pressed to the last step, for a conversion of the
// whole text and of most of it selected alike.
TEST_F(StueckweiseTest, AbbrechenBleibtBisZumLetztenSchritt) {
  struct Befehl {
    const char* name;
    std::function<bool()> ausfuehren;
  };
  for (const Befehl& befehl :
       {Befehl{"ganzer Text", [&] { return feld->GanzenTextUmwandeln(HinOhneKlammer); }},
        Befehl{"Selektion", [&] {
                 feld->SetSelektion(5, feld->TextLaenge() - 10);
                 return feld->SelektionUmwandeln(HinOhneKlammer);
               }}}) {
    SCOPED_TRACE(befehl.name);
    feld->ErsetzeGanzenText(Zeilen(50, "a&b "));
    std::vector<bool> abbrechbar;  // at each turn of the event loop
    QTimer uhr;
    QObject::connect(&uhr, &QTimer::timeout, [&] {
      if (QProgressDialog* dialog = LangeArbeit::Dialog())
        abbrechbar.push_back(dialog->findChild<QPushButton*>()->isEnabled());
    });
    uhr.start(0);
    EXPECT_TRUE(befehl.ausfuehren());
    uhr.stop();
    ASSERT_GT(abbrechbar.size(), 10u);
    EXPECT_EQ(std::count(abbrechbar.begin(), abbrechbar.end(), false), 0);
  }
}

TEST_F(StueckweiseTest, UnveraenderterTextBleibtMitSeinerSelektion) {
  const std::string text = Zeilen(20, "nichts umzuwandeln ");
  feld->ErsetzeGanzenText(text);
  feld->SetSelektion(5, 30);
  const QTextDocument* vorher = feld->document();
  EXPECT_TRUE(feld->GanzenTextUmwandeln([](std::string_view s) { return std::string(s); }));
  EXPECT_TRUE(feld->ErsetzeGanzenText(text));
  EXPECT_EQ(feld->document(), vorher);
  EXPECT_EQ(feld->SelStart(), 5);
  EXPECT_EQ(feld->SelLength(), 30);
}

// A cancelled replacement leaves the field exactly as it was: the same
// document with its text and undo, selection, caret and view.
TEST_F(StueckweiseTest, AbbrechenLaesstAllesWieEsWar) {
  const std::string vorher = Zeilen(200, "Zeile vorher ");
  feld->ErsetzeGanzenText(vorher);
  QTest::keyClicks(feld, "x");
  feld->SetSelektion(1000, 50);
  feld->verticalScrollBar()->setValue(40);
  const QTextDocument* dokument = feld->document();
  const int caret = feld->textCursor().position();
  const int anker = feld->textCursor().anchor();

  BeimErstenSchrittAbbrechen();
  EXPECT_FALSE(feld->ErsetzeGanzenText(Zeilen(300, "ganz anders ")));

  EXPECT_EQ(feld->document(), dokument);
  EXPECT_EQ(feld->GanzerText(), "x" + vorher);
  EXPECT_EQ(feld->textCursor().position(), caret);
  EXPECT_EQ(feld->textCursor().anchor(), anker);
  EXPECT_EQ(feld->verticalScrollBar()->value(), 40);
  EXPECT_TRUE(feld->document()->isUndoAvailable());
  EXPECT_FALSE(LangeArbeit::Laeuft());
  EXPECT_EQ(feld->ZeilenAnzahl(), WidgetZeilen(*feld));
}

TEST_F(StueckweiseTest, AbgebrochenesUmwandelnLaesstDenText) {
  const std::string text = Zeilen(50, "a&b ");
  feld->ErsetzeGanzenText(text);
  feld->SetSelektion(10, 5);
  BeimErstenSchrittAbbrechen();
  EXPECT_FALSE(feld->GanzenTextUmwandeln([](std::string_view) { return std::string("neu"); }));
  EXPECT_EQ(feld->GanzerText(), text);
  EXPECT_EQ(feld->SelStart(), 10);
  EXPECT_EQ(feld->SelLength(), 5);
}

// While the work runs its steps the windows take no input and no handler
// starts; afterwards both work again.
TEST_F(StueckweiseTest, WaehrendDerArbeitKeineEingabeUndKeinHandler) {
  bool handlerLief = false;
  bool ausgefuehrt = true;
  bool geprueft = false;
  QTimer::singleShot(0, [&] {
    geprueft = LangeArbeit::Laeuft();
    QTest::keyClicks(feld, "tippen");
    QTest::mouseClick(feld->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    ausgefuehrt = Ausfuehren([&] { handlerLief = true; });
    EXPECT_EQ(QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape()
                                                : Qt::ArrowCursor,
              Qt::WaitCursor);
  });
  const std::string text = Zeilen(100, "Zeile ");
  EXPECT_TRUE(feld->ErsetzeGanzenText(text));
  EXPECT_TRUE(geprueft);
  EXPECT_FALSE(ausgefuehrt);
  EXPECT_FALSE(handlerLief);
  EXPECT_EQ(feld->GanzerText(), text);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  QTest::keyClicks(feld, "z");
  EXPECT_EQ(feld->GanzerText(), "z" + text);
  EXPECT_TRUE(Ausfuehren([&] { handlerLief = true; }));
  EXPECT_TRUE(handlerLief);
}

TEST_F(StueckweiseTest, FortschrittAufDeutschUndNichtBeiKurzerArbeit) {
  QString titel, knopf;
  bool sichtbar = true;
  QTimer::singleShot(0, [&] {
    QProgressDialog* dialog = LangeArbeit::Dialog();
    ASSERT_NE(dialog, nullptr);
    titel = dialog->windowTitle();
    knopf = dialog->findChild<QPushButton*>()->text();
    sichtbar = dialog->isVisible();
  });
  feld->ErsetzeGanzenText(Zeilen(100, "Zeile "));
  EXPECT_EQ(titel, "Umlautix");
  EXPECT_EQ(knopf, "Abbrechen");
  EXPECT_FALSE(sichtbar);
  EXPECT_EQ(LangeArbeit::Dialog(), nullptr);
}

// The progress dialog shows once the work has lasted half a second, not
// as soon as Qt's own guess says the work will take that long: work whose
// steps say it has barely begun would show it after a tenth of a second.
TEST(LangeArbeitTest, FortschrittErstNachEinerHalbenSekunde) {
  QElapsedTimer seitBeginn;
  seitBeginn.start();
  LangeArbeit arbeit(QStringLiteral("Test …"));
  qint64 sichtbarNachMs = -1;
  for (qint64 schritt = 1; seitBeginn.elapsed() < 20000; ++schritt) {
    arbeit.Schritt(schritt, 2000);
    if (LangeArbeit::Dialog()->isVisible()) {
      sichtbarNachMs = seitBeginn.elapsed();  // it showed before this moment
      break;
    }
    QTest::qWait(5);
  }
  EXPECT_GE(sichtbarNachMs, 500);
}

}  // namespace
}  // namespace umlautix
