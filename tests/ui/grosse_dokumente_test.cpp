#include <gtest/gtest.h>

#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "Fortschritt.h"
#include "Hauptfenster.h"
#include "Hinweisfenster.h"
#include "LangeArbeit.h"
#include "Programm.h"
#include "Speicherfenster.h"
#include "Textdatei.h"
#include "Umwandlung.h"
#include "Windows1252.h"
#include "Zeilenzaehler.h"
#include "../sanitizer.h"

namespace umlautix {
namespace {

using test::BeimErstenSchrittAbbrechen;
using test::Bestaetigen;
using test::ProgrammTest;
using test::Zeilen;

const QString kFrage = QStringLiteral("Bestätigung: Möchten Sie die Änderungen speichern?");

// Every text of these tests is large for the field: it goes in pieces.
class GrosseDokumente : public ProgrammTest {
 protected:
  void SetUp() override {
    ProgrammTest::SetUp();
    TMemo::SetStueckgroesse(64);
    ASSERT_TRUE(ordner.isValid());
    pfad = ordner.path() + "/gross.txt";
    std::ofstream(pfad.toStdString(), std::ios::binary)
        << Zeilen(300, "Gr\xF6\xDF" "e & F\xFC\xDF" "e\nzweite Zeile ");
    dateiText = TextdateiLesen(pfad.toStdString(), TMemo::Kapazitaet);
  }
  void TearDown() override {
    TMemo::SetStueckgroesse(bisher);
    ProgrammTest::TearDown();
  }

  TMemo* Feld() const { return Programmfenster->TextFeld; }

  // A document the user has worked on: typed into, a selection, both names.
  void DokumentVorbereiten() {
    Feld()->ErsetzeGanzenText(Zeilen(100, "mein Text "));
    QTest::keyClicks(Feld(), "x");
    Feld()->SetSelektion(200, 30);
    Programmfenster->DialogOeffnen.FileName = ordner.path() + "/alt.txt";
    Programmfenster->DialogSchliessen.FileName = ordner.path() + "/gespeichert.txt";
  }

  const std::size_t bisher = TMemo::Stueckgroesse();
  QTemporaryDir ordner;
  QString pfad;
  std::string dateiText;
};

TEST_F(GrosseDokumente, AbgebrochenesOeffnenBehaeltDokumentUndNamen) {
  DokumentVorbereiten();
  const std::string text = Feld()->GanzerText();
  const QTextCursor cursor = Feld()->textCursor();
  const qsizetype selStart = Feld()->SelStart(), selLength = Feld()->SelLength();
  const QString offen = Programmfenster->DialogOeffnen.FileName;
  const QString gespeichert = Programmfenster->DialogSchliessen.FileName;
  skript->bestaetigung.push_back(false);
  skript->oeffnen.push_back(Bestaetigen(pfad));

  BeimErstenSchrittAbbrechen();
  Programmfenster->Oeffnen->trigger();

  EXPECT_EQ(skript->protokoll, QStringList({kFrage, "Öffnen"}));
  EXPECT_EQ(Feld()->GanzerText(), text);
  EXPECT_EQ(Feld()->textCursor().position(), cursor.position());
  EXPECT_EQ(Feld()->textCursor().anchor(), cursor.anchor());
  EXPECT_EQ(Feld()->SelStart(), selStart);
  EXPECT_EQ(Feld()->SelLength(), selLength);
  EXPECT_EQ(Programmfenster->DialogOeffnen.FileName, offen);
  EXPECT_EQ(Programmfenster->DialogSchliessen.FileName, gespeichert);
  EXPECT_FALSE(LangeArbeit::Laeuft());
  EXPECT_TRUE(Programmfenster->isEnabled());
}

// While the file goes in, the main window takes no key, no shortcut and no
// close; the open then ends as it would have without them.
TEST_F(GrosseDokumente, WaehrendDesOeffnensNimmtDasHauptfensterNichts) {
  DokumentVorbereiten();
  skript->bestaetigung.push_back(false);
  skript->oeffnen.push_back(Bestaetigen(pfad));
  bool geschlossen = true;
  bool lief = false;
  QTimer::singleShot(0, [&] {
    lief = LangeArbeit::Laeuft();
    QTest::keyClicks(Feld(), "tippen");
    QTest::keyClick(Programmfenster, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(Programmfenster, Qt::Key_Q, Qt::ControlModifier);
    geschlossen = Programmfenster->close();
  });
  Programmfenster->Oeffnen->trigger();

  EXPECT_TRUE(lief);
  EXPECT_FALSE(geschlossen);
  EXPECT_TRUE(Programmfenster->isVisible());
  EXPECT_FALSE(FormSpeichern2->isVisible());
  EXPECT_EQ(skript->protokoll, QStringList({kFrage, "Öffnen"}));
  EXPECT_EQ(Feld()->GanzerText(), dateiText);
  EXPECT_EQ(Feld()->TextLaenge(), static_cast<qsizetype>(dateiText.size()));
  EXPECT_EQ(Programmfenster->DialogOeffnen.FileName, pfad);
  EXPECT_EQ(Feld()->SelStart(), 0);
}

struct Taste {
  const char* name;
  Qt::Key taste;
  bool bricktAb;
};

void PrintTo(const Taste& fall, std::ostream* os) { *os << fall.name; }

class TastenBeimOeffnen : public GrosseDokumente, public ::testing::WithParamInterface<Taste> {};

// Keys pressed on the progress dialog while the file goes in: only Escape
// cancels, as a click on "Abbrechen" does; a space or Enter that the
// focused button would take as a click, and anything typed for the
// document, change nothing.
TEST_P(TastenBeimOeffnen, NurEscapeBrichtAb) {
  const Taste& fall = GetParam();
  DokumentVorbereiten();
  const std::string text = Feld()->GanzerText();
  const QString offen = Programmfenster->DialogOeffnen.FileName;
  skript->bestaetigung.push_back(false);
  skript->oeffnen.push_back(Bestaetigen(pfad));
  bool gedrueckt = false;
  QTimer::singleShot(0, [&] {
    QProgressDialog* dialog = LangeArbeit::Dialog();
    ASSERT_NE(dialog, nullptr);
    auto* abbrechen = dialog->findChild<QPushButton*>();
    ASSERT_NE(abbrechen, nullptr);
    abbrechen->setFocus();
    QTest::keyClick(abbrechen, fall.taste);
    QTest::keyClick(dialog, fall.taste);
    gedrueckt = true;
  });
  Programmfenster->Oeffnen->trigger();

  EXPECT_TRUE(gedrueckt);
  EXPECT_EQ(Feld()->GanzerText(), fall.bricktAb ? text : dateiText);
  EXPECT_EQ(Programmfenster->DialogOeffnen.FileName, fall.bricktAb ? offen : pfad);
  EXPECT_FALSE(LangeArbeit::Laeuft());
}

INSTANTIATE_TEST_SUITE_P(
    Tasten, TastenBeimOeffnen,
    ::testing::Values(Taste{"leertaste", Qt::Key_Space, false},
                      Taste{"eingabe", Qt::Key_Return, false},
                      Taste{"eingabe_ziffernblock", Qt::Key_Enter, false},
                      Taste{"buchstabe", Qt::Key_W, false},
                      Taste{"escape", Qt::Key_Escape, true}),
    [](const auto& info) { return std::string(info.param.name); });

long RssKb() {
  std::ifstream status("/proc/self/status");
  std::string zeile;
  while (std::getline(status, zeile))
    if (zeile.rfind("VmRSS:", 0) == 0) return std::atol(zeile.c_str() + 6);
  return -1;
}

// The memory the program holds once what it let go of is freed.
long RssNachDemAufraeumen() {
  QThreadPool::globalInstance()->waitForDone();
  return RssKb();
}

// Cancelling the open of a large file over a large document returns to it
// as it was, in view where the user left it, and gives back the memory the
// abandoned load took. Giving the old document back to the field used to
// lay out every one of its lines again, which held on to far more memory
// than the document itself.
TEST_F(GrosseDokumente, AbgebrochenesOeffnenUeberGrossemDokumentGibtSpeicherZurueck) {
  TMemo::SetStueckgroesse(std::size_t{256} << 10);
  const std::string alt = Zeilen(200000, "eine Zeile eines langen Dokuments ");
  ASSERT_TRUE(Feld()->ErsetzeGanzenText(alt));
  std::ofstream(pfad.toStdString(), std::ios::binary | std::ios::trunc) << alt << alt;
  Feld()->SetSelektion(4000000, 10);
  Feld()->ensureCursorVisible();
  Ereignisse();
  const int oben = Feld()->verticalScrollBar()->value();
  const int ersteZeile = Feld()->cursorForPosition(QPoint(0, 0)).blockNumber();
  ASSERT_GT(ersteZeile, 0);
  const long vorher = RssNachDemAufraeumen();

  skript->bestaetigung.push_back(false);
  skript->oeffnen.push_back(Bestaetigen(pfad));
  long waehrend = 0;
  std::function<void()> beiEinemFuenftel = [&] {
    QProgressDialog* dialog = LangeArbeit::Dialog();
    if (!dialog) return;
    if (dialog->value() < dialog->maximum() / 5) {
      QTimer::singleShot(1, beiEinemFuenftel);
      return;
    }
    waehrend = RssKb();
    dialog->findChild<QPushButton*>()->click();
  };
  QTimer::singleShot(0, beiEinemFuenftel);
  Programmfenster->Oeffnen->trigger();

  EXPECT_EQ(Feld()->GanzerText(), alt);
  EXPECT_EQ(Feld()->SelStart(), 4000000);
  EXPECT_EQ(Feld()->SelLength(), 10);
  EXPECT_EQ(Feld()->verticalScrollBar()->value(), oben);
  EXPECT_EQ(Feld()->cursorForPosition(QPoint(0, 0)).blockNumber(), ersteZeile);
  EXPECT_TRUE(Programmfenster->DialogOeffnen.FileName.isEmpty());
  const long nachher = RssNachDemAufraeumen();
  std::printf("Speicher: vorher %ld KB, beim Abbrechen %ld KB, danach %ld KB\n", vorher,
              waehrend, nachher);
  EXPECT_GT(waehrend, vorher) << "cancelled before the load took any memory";
#ifndef UMLAUTIX_UNTER_SANITIZER
  EXPECT_LE(nachher, vorher + vorher / 10);
#endif
}

// A file that fits the field as it is but not once its line breaks are
// CR LF is refused before any of it goes in: its line breaks are counted
// first, which is quick, instead of being found out at the end of a long
// load. The document stays as it was.
TEST_F(GrosseDokumente, ZuGrossMitCrLfWirdVorDemLadenAbgelehnt) {
  std::string lf;
  while (lf.size() < 30000) lf += "eine Zeile mit LF am Ende\n";
  std::ofstream(pfad.toStdString(), std::ios::binary | std::ios::trunc) << lf;
  DokumentVorbereiten();
  const std::string text = Feld()->GanzerText();
  Feld()->SetMaxLength(lf.size() + 10);
  skript->bestaetigung.push_back(false);
  skript->oeffnen.push_back(Bestaetigen(pfad));
  int hoechsterFortschritt = 0;
  QTimer beobachter;
  QObject::connect(&beobachter, &QTimer::timeout, [&] {
    if (QProgressDialog* dialog = LangeArbeit::Dialog())
      hoechsterFortschritt = std::max(hoechsterFortschritt, dialog->value());
  });
  beobachter.start(0);

  Programmfenster->Oeffnen->trigger();
  beobachter.stop();
  Feld()->SetMaxLength(TMemo::Kapazitaet);

  EXPECT_EQ(skript->protokoll,
            QStringList({kFrage, "Öffnen", "Fehler: Text überschreitet Memo-Kapazität."}));
  EXPECT_LE(hoechsterFortschritt, 20) << "the file went in before it was refused";
  EXPECT_EQ(Feld()->GanzerText(), text);
  EXPECT_EQ(Programmfenster->DialogOeffnen.FileName, ordner.path() + "/alt.txt");
}

using Eintrag = TMenuItem* TProgrammfenster::*;

struct Umwandlung {
  const char* name;
  Eintrag eintrag;
  const char* dateiname;  // an .html name asks first; "&Ja" converts
  const Folge* liste;
  bool caretAmEnde;
};

void PrintTo(const Umwandlung& fall, std::ostream* os) { *os << fall.name; }

class Umwandlungen : public GrosseDokumente, public ::testing::WithParamInterface<Umwandlung> {};

// A large text converts in pieces to what converting it at once gives.
TEST_P(Umwandlungen, InStueckenWieAufEinmal) {
  const Umwandlung& fall = GetParam();
  const std::string text = dateiText + Zeilen(50, "&amp;auml; &lt;b&gt; &Uuml; ");
  Feld()->ErsetzeGanzenText(text);
  Programmfenster->DialogOeffnen.FileName = ordner.path() + "/" + fall.dateiname;

  (Programmfenster->*fall.eintrag)->trigger();
  if (Hinweis->isVisible()) QTest::mouseClick(Hinweis->Ja, Qt::LeftButton);
  if (Hinweis2->isVisible()) QTest::mouseClick(Hinweis2->Ja2, Qt::LeftButton);

  EXPECT_EQ(Feld()->GanzerText(), Umwandeln(text, *fall.liste));
  EXPECT_EQ(Feld()->SelStart(), fall.caretAmEnde ? Feld()->TextLaenge() : 0);
  EXPECT_EQ(Feld()->SelLength(), 0);
  EXPECT_FALSE(Feld()->document()->isUndoAvailable());
  EXPECT_TRUE(Programmfenster->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Befehle, Umwandlungen,
    ::testing::Values(
        Umwandlung{"hin_mit_klammer", &TProgrammfenster::HinMitKlammer, "a.txt",
                   &HinMitKlammerFolge, false},
        Umwandlung{"hin_ohne_klammer", &TProgrammfenster::HinOhneKlammer, "a.html",
                   &HinOhneKlammerFolge, false},
        Umwandlung{"rueck", &TProgrammfenster::Rueck, "a.txt", &RueckFolge, false},
        Umwandlung{"hin_mit_klammer_html_ja", &TProgrammfenster::HinMitKlammer, "a.html",
                   &HinMitKlammerFolge, true},
        Umwandlung{"rueck_html_ja", &TProgrammfenster::Rueck, "a.htm", &RueckFolge, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A selection larger than a piece, from the middle of one line to the
// middle of another, converts in pieces with the event loop running, to
// what converting it at once gives; the caret ends after it.
class SelektionUmwandlungen : public GrosseDokumente,
                              public ::testing::WithParamInterface<Umwandlung> {};

TEST_P(SelektionUmwandlungen, InStueckenWieAufEinmal) {
  const Umwandlung& fall = GetParam();
  const std::string text = dateiText + Zeilen(50, "&amp;auml; &lt;b&gt; &Uuml; ");
  // Most of the text, which goes into a new document, and a third of it,
  // which is replaced where it stands.
  for (const auto& [anfang, ende] : {std::pair<std::size_t, std::size_t>{17, text.size() - 23},
                                     {text.size() / 3 + 5, 2 * text.size() / 3 + 7}}) {
    SCOPED_TRACE(anfang);
    Feld()->ErsetzeGanzenText(text);
    Programmfenster->DialogOeffnen.FileName = ordner.path() + "/" + fall.dateiname;
    Feld()->SetSelektion(static_cast<qsizetype>(anfang), static_cast<qsizetype>(ende - anfang));
    bool inStuecken = false;
    QTimer::singleShot(0, [&] { inStuecken = LangeArbeit::Laeuft(); });

    (Programmfenster->*fall.eintrag)->trigger();
    if (Hinweis->isVisible()) QTest::mouseClick(Hinweis->Ja, Qt::LeftButton);
    if (Hinweis2->isVisible()) QTest::mouseClick(Hinweis2->Ja2, Qt::LeftButton);

    const std::string umgewandelt = Umwandeln(text.substr(anfang, ende - anfang), *fall.liste);
    EXPECT_TRUE(inStuecken);
    EXPECT_EQ(Feld()->GanzerText(), text.substr(0, anfang) + umgewandelt + text.substr(ende));
    EXPECT_EQ(Feld()->SelStart(), static_cast<qsizetype>(anfang + umgewandelt.size()));
    EXPECT_EQ(Feld()->SelLength(), 0);
    EXPECT_FALSE(Feld()->document()->isUndoAvailable());
    EXPECT_TRUE(Programmfenster->isEnabled());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Befehle, SelektionUmwandlungen,
    ::testing::Values(
        Umwandlung{"hin_selekt_ohne", &TProgrammfenster::HinSelektOhne, "a.html",
                   &HinOhneKlammerFolge, true},
        Umwandlung{"hin_selekt_mit", &TProgrammfenster::HinSelektMit, "a.txt",
                   &HinMitKlammerFolge, true},
        Umwandlung{"rueck_selekt", &TProgrammfenster::RueckSelekt, "a.txt", &RueckFolge, true},
        Umwandlung{"hin_selekt_mit_html_ja", &TProgrammfenster::HinSelektMit, "a.html",
                   &HinMitKlammerFolge, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GrosseDokumente, AbgebrochenesUmwandelnDerSelektionLaesstDenText) {
  Feld()->ErsetzeGanzenText(dateiText);
  Feld()->SetSelektion(10, 2000);
  BeimErstenSchrittAbbrechen();
  Programmfenster->HinSelektOhne->trigger();
  EXPECT_EQ(Feld()->GanzerText(), dateiText);
  EXPECT_EQ(Feld()->SelStart(), 10);
  EXPECT_EQ(Feld()->SelLength(), 2000);
}

// When a cancel comes during a conversion, and how.
struct Abbruch {
  const char* name;
  double anteil;  // of the progress bar; 1: at the very last step
  bool escape;    // Escape on the dialog, else a click on "Abbrechen"
  bool selektion; // over half the text selected, else the whole text
};

void PrintTo(const Abbruch& fall, std::ostream* os) { *os << fall.name; }

class AbbruchBeimUmwandeln : public GrosseDokumente,
                             public ::testing::WithParamInterface<Abbruch> {};

// A cancel at any moment of a conversion, up to its last step, leaves the
// document byte for byte as it was, with its selection, caret, view and
// undo; the field has not changed on the way either.
TEST_P(AbbruchBeimUmwandeln, LaesstDasDokumentWieEsWar) {
  const Abbruch& fall = GetParam();
  TMemo::SetStueckgroesse(4096);
  const std::string text = Zeilen(20000, "Gr\xF6\xDF" "e & F\xFC\xDF" "e, eine Zeile ");
  Feld()->ErsetzeGanzenText(text.substr(1));
  QTest::keyClicks(Feld(), QString(QChar(text[0])));  // something to undo
  if (fall.selektion) Feld()->SetSelektion(1000, Feld()->TextLaenge() * 3 / 5);
  else Feld()->SetSelektion(2000, 15);
  Feld()->ensureCursorVisible();
  Ereignisse();
  const QTextDocument* dokument = Feld()->document();
  const int caret = Feld()->textCursor().position();
  const int anker = Feld()->textCursor().anchor();
  const int oben = Feld()->verticalScrollBar()->value();

  bool abgebrochen = false;
  bool feldUnveraendert = true;
  std::function<void()> warten = [&] {
    QProgressDialog* dialog = LangeArbeit::Dialog();
    if (!dialog) return;
    feldUnveraendert = feldUnveraendert && Feld()->document() == dokument;
    if (dialog->value() < static_cast<int>(dialog->maximum() * fall.anteil)) {
      QTimer::singleShot(0, warten);
      return;
    }
    if (fall.escape) QTest::keyClick(dialog, Qt::Key_Escape);
    else dialog->findChild<QPushButton*>()->click();
    abgebrochen = true;
  };
  QTimer::singleShot(0, warten);
  (fall.selektion ? Programmfenster->HinSelektOhne : Programmfenster->HinOhneKlammer)->trigger();

  EXPECT_TRUE(abgebrochen);
  EXPECT_TRUE(feldUnveraendert);
  EXPECT_EQ(Feld()->document(), dokument);
  EXPECT_EQ(NachWindows1252(Feld()->document()->toRawText()), text);
  EXPECT_EQ(Feld()->textCursor().position(), caret);
  EXPECT_EQ(Feld()->textCursor().anchor(), anker);
  EXPECT_EQ(Feld()->verticalScrollBar()->value(), oben);
  EXPECT_TRUE(Feld()->document()->isUndoAvailable());
  EXPECT_FALSE(LangeArbeit::Laeuft());
  EXPECT_TRUE(Programmfenster->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Momente, AbbruchBeimUmwandeln,
    ::testing::Values(Abbruch{"escape_am_anfang", 0.05, true, false},
                      Abbruch{"abbrechen_bei_der_haelfte", 0.5, false, false},
                      Abbruch{"escape_bei_neun_zehnteln", 0.9, true, false},
                      Abbruch{"abbrechen_beim_letzten_schritt", 1, false, false},
                      Abbruch{"selektion_escape_bei_der_haelfte", 0.5, true, true},
                      Abbruch{"selektion_abbrechen_beim_letzten_schritt", 1, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A conversion cancelled at its last step over a large document gives back
// the memory its new document took.
TEST_F(GrosseDokumente, AbgebrochenesUmwandelnGibtSpeicherZurueck) {
  TMemo::SetStueckgroesse(std::size_t{256} << 10);
  const std::string text = Zeilen(200000, "Gr\xF6\xDF" "e & F\xFC\xDF" "e eines langen Dokuments ");
  ASSERT_TRUE(Feld()->ErsetzeGanzenText(text));
  Ereignisse();
  const long vorher = RssNachDemAufraeumen();

  long waehrend = 0;
  std::function<void()> amEnde = [&] {
    QProgressDialog* dialog = LangeArbeit::Dialog();
    if (!dialog) return;
    if (dialog->value() < dialog->maximum()) {
      QTimer::singleShot(1, amEnde);
      return;
    }
    waehrend = RssKb();
    dialog->findChild<QPushButton*>()->click();
  };
  QTimer::singleShot(0, amEnde);
  Programmfenster->HinOhneKlammer->trigger();

  EXPECT_EQ(Feld()->GanzerText(), text);
  const long nachher = RssNachDemAufraeumen();
  std::printf("Speicher: vorher %ld KB, beim Abbrechen %ld KB, danach %ld KB\n", vorher,
              waehrend, nachher);
  EXPECT_GT(waehrend, vorher) << "cancelled before the conversion took any memory";
#ifndef UMLAUTIX_UNTER_SANITIZER
  EXPECT_LE(nachher, vorher + vorher / 10);
#endif
}

// "Zeilen zählen" counts a large text in pieces, to the count taken at
// once; cancelled, it shows no window.
TEST_F(GrosseDokumente, ZeilenZaehlenInStuecken) {
  Feld()->ErsetzeGanzenText(dateiText + std::string(3000, 'w') + "\r\n" + dateiText);
  TMemo::SetStueckgroesse(std::size_t{1} << 30);
  const int aufEinmal = Feld()->ZeilenAnzahl();
  TMemo::SetStueckgroesse(64);
  bool inStuecken = false;
  QTimer::singleShot(0, [&] { inStuecken = LangeArbeit::Laeuft(); });

  Programmfenster->Zeilenzaehler->trigger();
  EXPECT_TRUE(inStuecken);
  EXPECT_TRUE(ZeilenFenster->isVisible());
  EXPECT_TRUE(ZeilenFenster->ZeilenZaehlerLabel->Caption().startsWith(
      QString::number(aufEinmal) + " Zeilen\r"));
  ZeilenFenster->ZeilenZaehlerOK->click();

  BeimErstenSchrittAbbrechen();
  Programmfenster->Zeilenzaehler->trigger();
  EXPECT_FALSE(ZeilenFenster->isVisible());
  EXPECT_TRUE(Programmfenster->isEnabled());
}

TEST_F(GrosseDokumente, AbgebrochenesUmwandelnLaesstDenText) {
  Feld()->ErsetzeGanzenText(dateiText);
  Feld()->SetSelektion(10, 20);
  BeimErstenSchrittAbbrechen();
  Programmfenster->HinOhneKlammer->trigger();
  EXPECT_EQ(Feld()->GanzerText(), dateiText);
  EXPECT_EQ(Feld()->SelStart(), 10);
  EXPECT_EQ(Feld()->SelLength(), 20);
}

}  // namespace
}  // namespace umlautix
