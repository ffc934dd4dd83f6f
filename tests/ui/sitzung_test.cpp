// The end of the desktop session as the program answers it: the session
// manager's question, reached without a desktop. The journeys in
// tests/e2e/sitzung.sh watch the same with a real session manager.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "Fortschritt.h"
#include "Hauptfenster.h"
#include "LangeArbeit.h"
#include "Programm.h"
#include "Sitzung.h"
#include "TMemo.h"

namespace umlautix {
namespace {

const QString kFrage = QStringLiteral("Bestätigung: Möchten Sie die Änderungen speichern?");
const std::string kAlt = "Lieber Hans,";
const std::string kNeu = "Lieber Hans, viele Gr\xFC\xDF" "e";

// The letter opened and changed: something to lose.
class Sitzungsende : public test::ProgrammTest {
 protected:
  void SetUp() override {
    ProgrammTest::SetUp();
    ASSERT_TRUE(ordner.isValid());
    pfad = ordner.path() + "/brief.txt";
    std::ofstream(pfad.toStdString(), std::ios::binary) << kAlt;
    Programmfenster->Dokument.Laden(pfad);
    Feld()->ErsetzeGanzenText(kNeu);
  }

  TMemo* Feld() const { return Programmfenster->TextFeld; }
  std::string Datei() const {
    std::ifstream in(pfad.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  QTemporaryDir ordner;
  QString pfad;
};

struct Fall {
  const char* name;
  bool interaktion;       // the session manager lets the program ask
  const char* antworten;  // in the question box: j, n
  bool ordnerStattDatei;  // the save fails
  bool endet;
  const char* ablauf;     // Frage, Fehler
  bool gespeichert;
};

void PrintTo(const Fall& fall, std::ostream* os) { *os << fall.name; }

const Fall kFaelle[] = {
    {"without interaction nothing is asked or written", false, "", false, true, "", false},
    {"Nein writes nothing", true, "n", false, true, "Frage", false},
    {"Ja saves to the open file", true, "j", false, true, "Frage", true},
    // The user can still save the text elsewhere.
    {"a failed save refuses the end", true, "j", true, false, "Frage Fehler", false},
};

class Sitzungsfragen : public Sitzungsende, public ::testing::WithParamInterface<Fall> {};

TEST_P(Sitzungsfragen, EndTheSessionOrRefuseItAsTheTableSays) {
  const Fall& fall = GetParam();
  if (fall.ordnerStattDatei) {
    ASSERT_TRUE(QFile::remove(pfad));
    ASSERT_TRUE(QDir().mkdir(pfad));
  }
  for (const char* c = fall.antworten; *c; ++c) skript->bestaetigung.push_back(*c == 'j');

  EXPECT_EQ(SitzungDarfEnden(fall.interaktion), fall.endet);

  QStringList ablauf;
  for (const QString& eintrag : skript->protokoll) {
    if (eintrag.startsWith("Fehler: ")) ablauf << "Fehler";
    else ablauf << (eintrag == kFrage ? QStringLiteral("Frage") : eintrag);
  }
  EXPECT_EQ(ablauf.join(u' '), QString::fromUtf8(fall.ablauf));
  EXPECT_TRUE(skript->bestaetigung.empty()) << "nicht jede vorgesehene Antwort wurde gebraucht";
  if (!fall.ordnerStattDatei) EXPECT_EQ(Datei(), fall.gespeichert ? kNeu : kAlt);
  EXPECT_EQ(Feld()->GanzerText(), kNeu);
  EXPECT_TRUE(Programmfenster->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Sitzungsende, Sitzungsfragen, ::testing::ValuesIn(kFaelle), test::NachName());

// Long work holds the document half way: the end is refused without a
// question, and the work goes on to its end.
TEST_F(Sitzungsende, LongWorkOnAChangedDocumentRefusesTheEndWithoutAQuestion) {
  const std::size_t bisher = TMemo::Stueckgroesse();
  TMemo::SetStueckgroesse(64);
  const std::string text = test::Zeilen(300, kNeu + " & mehr ");
  Feld()->ErsetzeGanzenText(text);
  bool laeuft = false, endet = true;
  QTimer::singleShot(0, [&] {
    laeuft = LangeArbeit::Laeuft();
    endet = SitzungDarfEnden(true);
  });
  Programmfenster->HinOhneKlammer->trigger();
  TMemo::SetStueckgroesse(bisher);

  EXPECT_TRUE(laeuft);
  EXPECT_FALSE(endet);
  EXPECT_TRUE(skript->protokoll.isEmpty()) << skript->protokoll.join(u'\n').toStdString();
  EXPECT_EQ(Datei(), kAlt);
  const std::string umgewandelt = Feld()->GanzerText();
  EXPECT_EQ(umgewandelt.find('\xFC'), std::string::npos);
  EXPECT_NE(umgewandelt.find("Gr&uuml;&szlig;e &amp; mehr"), std::string::npos);
  EXPECT_FALSE(LangeArbeit::Laeuft());
}

}  // namespace
}  // namespace umlautix
