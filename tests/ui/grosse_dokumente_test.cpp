#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <string>

#include "Fortschritt.h"
#include "Hauptfenster.h"
#include "Hinweisfenster.h"
#include "LangeArbeit.h"
#include "Programm.h"
#include "Speicherfenster.h"
#include "Textdatei.h"
#include "Umwandlung.h"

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
