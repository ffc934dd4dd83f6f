#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/mount.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "Hauptfenster.h"
#include "Programm.h"
#include "Speicherfenster.h"

namespace umlautix {
namespace {

enum class Befehl { Neu, Oeffnen, Speichern, SpeichernUnter, Beenden, Schliessen };
enum class Knopf { Kein, Ja, Nein };  // pressed in the prompt window after the command
enum class Fenster { Keins, Speichern, Speichern2 };

// One row. Files and texts are named by letters:
//   files  O o.txt "alt O", S s.txt "alt S", G g.txt "G eins" LF "G zwei",
//          F f.txt (not there before), K a file beyond the field's capacity;
//          '-' is an empty name;
//   texts  T "Text T", 1 a single CR LF, G the text of g.txt, '-' empty.
struct Fall {
  const char* name;
  char T, O, S;  // before
  Befehl befehl;
  Knopf knopf;
  const char* fragen;     // answers of the question box: j / n
  const char* speichern;  // save dialog runs: a file letter confirms it, x cancels
  const char* oeffnen;    // open dialog runs, likewise
  const char* ablauf;     // what was asked, in order: Frage, Speichern, Öffnen, Fehler
  const char* geschrieben;  // the files that hold the text T of before afterwards
  char O_nach, S_nach, T_nach;
  Fenster fenster;  // the prompt window shown afterwards
  bool endet;       // the program ended
  // Failures: a folder stands where this file would be; this file is
  // removed once the open dialog has chosen it; the message shown.
  char ordner = '-';
  char weg = '-';
  const char* meldung = "";
};

void PrintTo(const Fall& fall, std::ostream* os) { *os << fall.name; }

const char* const kFrage = "Möchten Sie die Änderungen speichern?";

std::string Text(char t) {
  switch (t) {
    case 'T': return "Text T";
    case '1': return "\r\n";
    case 'G': return "G eins\r\nG zwei";
    default: return "";
  }
}

QByteArray Inhalt(const QString& pfad) {
  QFile datei(pfad);
  if (!datei.open(QIODevice::ReadOnly)) return QByteArray("<fehlt>");
  return datei.readAll();
}

// Runs the steps inside the event loop, as the program does. Returns 0
// when the program asked the loop to end, 2 when it did not.
int InDerEreignisschleife(const std::function<void()>& schritte) {
  QObject kontext;
  QTimer::singleShot(0, &kontext, [&] {
    schritte();
    QTimer::singleShot(0, &kontext, [] { QCoreApplication::exit(2); });
  });
  QTimer notbremse;
  notbremse.setSingleShot(true);
  QObject::connect(&notbremse, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  notbremse.start(20000);
  return QCoreApplication::exec();
}

class Dateibefehle : public test::ProgrammTest, public ::testing::WithParamInterface<Fall> {
 protected:
  void SetUp() override {
    ProgrammTest::SetUp();
    ASSERT_TRUE(ordner.isValid());
    Schreiben('O', "alt O");
    Schreiben('S', "alt S");
    Schreiben('G', "G eins\nG zwei");
    QFile gross(Pfad('K'));
    ASSERT_TRUE(gross.open(QIODevice::WriteOnly));
    ASSERT_TRUE(gross.resize(static_cast<qint64>(TMemo::Kapazitaet) + 1));
  }

  QString Pfad(char datei) const {
    switch (datei) {
      case 'O': return ordner.filePath("o.txt");
      case 'S': return ordner.filePath("s.txt");
      case 'F': return ordner.filePath("f.txt");
      case 'G': return ordner.filePath("g.txt");
      case 'K': return ordner.filePath("gross.txt");
      default: return {};
    }
  }

  void Schreiben(char datei, const QByteArray& bytes) {
    QFile f(Pfad(datei));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // A scripted file dialog run: a letter confirms that file, x cancels.
  test::SkriptInteraktion::DateiAntwort Antwort(char c, char weg) {
    if (c == 'x') return test::Abbrechen();
    const QString pfad = Pfad(c);
    if (c != weg) return test::Bestaetigen(pfad);
    return [pfad](TOpenDialog& dialog) {
      QFile::remove(pfad);
      dialog.FileName = pfad;
      return true;
    };
  }

  void Befehlen(Befehl befehl) {
    TProgrammfenster& p = *Programmfenster;
    switch (befehl) {
      case Befehl::Neu: p.Neu->trigger(); break;
      case Befehl::Oeffnen: p.Oeffnen->trigger(); break;
      case Befehl::Speichern: p.Speichern->trigger(); break;
      case Befehl::SpeichernUnter: p.SpeichernUnter->trigger(); break;
      case Befehl::Beenden: p.Beenden->trigger(); break;
      case Befehl::Schliessen: p.close(); break;  // the frame's close button
    }
  }

  void Druecken(Knopf knopf) {
    if (knopf == Knopf::Kein) return;
    const bool ja = knopf == Knopf::Ja;
    if (FormSpeichern->isVisible()) (ja ? FormSpeichern->SpeichernJa : FormSpeichern->SpeichernNein)->click();
    else if (FormSpeichern2->isVisible()) (ja ? FormSpeichern2->SpeichernJa2 : FormSpeichern2->SpeichernNein2)->click();
    else ADD_FAILURE() << "kein Fenster zum Drücken";
  }

  QTemporaryDir ordner;
};

TEST_P(Dateibefehle, LeaveFilesNamesTextAndWindowsAsTheTablesSay) {
  const Fall& fall = GetParam();
  TProgrammfenster& p = *Programmfenster;
  if (fall.ordner != '-') {
    QFile::remove(Pfad(fall.ordner));
    ASSERT_TRUE(QDir().mkdir(Pfad(fall.ordner)));
  }
  p.TextFeld->ErsetzeGanzenText(Text(fall.T));
  p.DialogOeffnen.FileName = Pfad(fall.O);
  p.DialogSchliessen.FileName = Pfad(fall.S);
  std::map<char, QByteArray> vorher;
  for (char d : {'O', 'S', 'F', 'G'}) vorher[d] = Inhalt(Pfad(d));
  for (const char* c = fall.fragen; *c; ++c) skript->bestaetigung.push_back(*c == 'j');
  for (const char* c = fall.speichern; *c; ++c) skript->speichern.push_back(Antwort(*c, fall.weg));
  for (const char* c = fall.oeffnen; *c; ++c) skript->oeffnen.push_back(Antwort(*c, fall.weg));

  const int ende = InDerEreignisschleife([&] {
    Befehlen(fall.befehl);
    Druecken(fall.knopf);
  });
  ASSERT_NE(ende, 1) << "die Ereignisschleife hing";

  // What was asked, and the one message shown.
  QStringList ablauf;
  QString meldung;
  for (const QString& eintrag : skript->protokoll) {
    if (eintrag.startsWith("Bestätigung: ")) {
      EXPECT_EQ(eintrag.mid(13), QString::fromUtf8(kFrage));
      ablauf << "Frage";
    } else if (eintrag.startsWith("Fehler: ")) {
      ablauf << "Fehler";
      meldung = eintrag.mid(8);
    } else {
      ablauf << eintrag;
    }
  }
  EXPECT_EQ(ablauf.join(u' '), QString::fromUtf8(fall.ablauf));
  QString erwartet = QString::fromUtf8(fall.meldung);
  for (char d : {'O', 'S', 'F', 'G'}) erwartet.replace(QStringLiteral("%") + d, Pfad(d));
  EXPECT_EQ(meldung, erwartet);
  EXPECT_TRUE(skript->bestaetigung.empty() && skript->speichern.empty() && skript->oeffnen.empty())
      << "nicht jede vorgesehene Antwort wurde gebraucht";
  // Every save dialog run begins with the save file name, every open
  // dialog run with the open file name, as they were.
  qsizetype lauf = 0;
  for (const QString& eintrag : skript->protokoll) {
    if (eintrag != "Speichern" && eintrag != "Öffnen") continue;
    const QString name = eintrag == "Speichern" ? Pfad(fall.S) : Pfad(fall.O);
    EXPECT_TRUE(skript->dialogAnfang.value(lauf++).startsWith(name + u'|')) << eintrag.toStdString();
  }

  for (char d : {'O', 'S', 'F', 'G'}) {
    if (d == fall.ordner) {
      EXPECT_TRUE(QFileInfo(Pfad(d)).isDir()) << d;
      continue;
    }
    const bool geschrieben = std::strchr(fall.geschrieben, d) != nullptr;
    QByteArray soll = geschrieben ? QByteArray::fromStdString(Text(fall.T)) : vorher[d];
    if (d == fall.weg) soll = "<fehlt>";
    EXPECT_EQ(Inhalt(Pfad(d)), soll) << "Datei " << d;
  }
  EXPECT_EQ(p.DialogOeffnen.FileName, Pfad(fall.O_nach));
  EXPECT_EQ(p.DialogSchliessen.FileName, Pfad(fall.S_nach));
  EXPECT_EQ(p.TextFeld->GanzerText(), Text(fall.T_nach));

  EXPECT_EQ(ende == 0, fall.endet);
  EXPECT_EQ(p.isVisible(), !fall.endet);
  EXPECT_EQ(FormSpeichern->isVisible(), fall.fenster == Fenster::Speichern);
  EXPECT_EQ(FormSpeichern2->isVisible(), fall.fenster == Fenster::Speichern2);
  // The main window takes input unless a prompt window is shown.
  if (!fall.endet) EXPECT_EQ(p.isEnabled(), fall.fenster == Fenster::Keins);
}

using B = Befehl;
using K = Knopf;
constexpr Fenster kKeins = Fenster::Keins;

// name, T O S, command, button, questions, save, open | asked, written, O S T after, window, ends
const Fall kZustaende[] = {
    {"Neu_OUndTLeer", '-', '-', 'S', B::Neu, K::Kein, "", "", "", "", "", '-', 'S', '-', kKeins, false},
    {"Neu_EinZeilenumbruchIstNichtLeer", '1', '-', '-', B::Neu, K::Kein, "", "", "", "", "", '-', '-', '1', Fenster::Speichern2, false},
    {"Neu_GeoeffneteDateiOhneText", '-', 'O', '-', B::Neu, K::Kein, "", "", "", "", "", 'O', '-', '-', Fenster::Speichern2, false},
    {"Neu_Ja_Bestaetigt", 'T', 'O', 'S', B::Neu, K::Ja, "", "F", "", "Speichern", "F", '-', '-', '-', kKeins, false},
    {"Neu_Ja_Abgebrochen", 'T', 'O', 'S', B::Neu, K::Ja, "", "x", "", "Speichern", "", '-', '-', '-', kKeins, false},
    {"Neu_Nein", 'T', 'O', 'S', B::Neu, K::Nein, "", "", "", "", "", '-', '-', '-', kKeins, false},
    {"Oeffnen_OUndTLeer", '-', '-', 'S', B::Oeffnen, K::Kein, "", "", "G", "Öffnen", "", 'G', 'S', 'G', kKeins, false},
    {"Oeffnen_OUndTLeer_Abgebrochen", '-', '-', 'S', B::Oeffnen, K::Kein, "", "", "x", "Öffnen", "", '-', 'S', '-', kKeins, false},
    {"Oeffnen_Ja_OGesetzt", 'T', 'O', 'S', B::Oeffnen, K::Kein, "j", "", "G", "Frage Öffnen", "O", 'G', 'S', 'G', kKeins, false},
    {"Oeffnen_Ja_OGesetzt_Abgebrochen", 'T', 'O', 'S', B::Oeffnen, K::Kein, "j", "", "x", "Frage Öffnen", "O", 'O', 'S', 'T', kKeins, false},
    {"Oeffnen_Ja_OLeer_SpeichernBestaetigt", 'T', '-', 'S', B::Oeffnen, K::Kein, "j", "F", "G", "Frage Speichern Öffnen", "F", 'G', 'F', 'G', kKeins, false},
    {"Oeffnen_Ja_OLeer_BeideAbgebrochenAusserSpeichern", 'T', '-', '-', B::Oeffnen, K::Kein, "j", "F", "x", "Frage Speichern Öffnen", "F", '-', 'F', 'T', kKeins, false},
    {"Oeffnen_Ja_OLeer_SpeichernAbgebrochen", 'T', '-', 'S', B::Oeffnen, K::Kein, "j", "x", "G", "Frage Speichern Öffnen", "", 'G', 'S', 'G', kKeins, false},
    {"Oeffnen_Ja_OLeer_BeideAbgebrochen", 'T', '-', '-', B::Oeffnen, K::Kein, "j", "x", "x", "Frage Speichern Öffnen", "", '-', '-', 'T', kKeins, false},
    {"Oeffnen_Nein", 'T', 'O', 'S', B::Oeffnen, K::Kein, "n", "", "G", "Frage Öffnen", "", 'G', 'S', 'G', kKeins, false},
    {"Oeffnen_Nein_Abgebrochen", 'T', 'O', 'S', B::Oeffnen, K::Kein, "n", "", "x", "Frage Öffnen", "", 'O', 'S', 'T', kKeins, false},
    {"Speichern_OGesetzt", 'T', 'O', 'S', B::Speichern, K::Kein, "", "", "", "", "O", 'O', 'S', 'T', kKeins, false},
    {"Speichern_OLeer_SGesetzt", 'T', '-', 'S', B::Speichern, K::Kein, "", "", "", "", "S", '-', 'S', 'T', kKeins, false},
    {"Speichern_OUndSLeer", 'T', '-', '-', B::Speichern, K::Kein, "", "F", "", "Speichern", "F", 'F', 'F', 'T', kKeins, false},
    {"Speichern_OUndSLeer_Abgebrochen", 'T', '-', '-', B::Speichern, K::Kein, "", "x", "", "Speichern", "", '-', '-', 'T', kKeins, false},
    {"SpeichernUnter_Bestaetigt", 'T', 'O', 'S', B::SpeichernUnter, K::Kein, "", "F", "", "Speichern", "F", 'F', 'F', 'T', kKeins, false},
    {"SpeichernUnter_Abgebrochen", 'T', 'O', 'S', B::SpeichernUnter, K::Kein, "", "x", "", "Speichern", "", 'S', 'S', 'T', kKeins, false},
    {"SpeichernUnter_AbgebrochenOhneS", 'T', 'O', '-', B::SpeichernUnter, K::Kein, "", "x", "", "Speichern", "", '-', '-', 'T', kKeins, false},
    {"Beenden_OUndTLeer_Nein", '-', '-', 'S', B::Beenden, K::Kein, "n", "", "", "Frage", "", '-', 'S', '-', kKeins, true},
    {"Beenden_OUndTLeer_JaOhneNamen", '-', '-', '-', B::Beenden, K::Kein, "j", "F", "", "Frage Speichern", "F", '-', 'F', '-', kKeins, true},
    {"Beenden_ZeigtDasFenster", 'T', '-', '-', B::Beenden, K::Kein, "", "", "", "", "", '-', '-', 'T', Fenster::Speichern, false},
    {"Beenden_Ja_Bestaetigt", 'T', '-', '-', B::Beenden, K::Ja, "j", "F", "", "Speichern Frage", "F", '-', 'F', 'T', kKeins, true},
    {"Beenden_Ja_Bestaetigt_OGesetzt", 'T', 'O', 'S', B::Beenden, K::Ja, "j", "F", "", "Speichern Frage", "FO", 'O', 'F', 'T', kKeins, true},
    {"Beenden_Ja_Abgebrochen", 'T', 'O', 'S', B::Beenden, K::Ja, "", "x", "", "Speichern", "", 'O', 'S', 'T', kKeins, false},
    {"Beenden_Nein_FrageNein", 'T', 'O', 'S', B::Beenden, K::Nein, "n", "", "", "Frage", "", 'O', 'S', 'T', kKeins, true},
    {"Beenden_Nein_FrageJa", 'T', '-', 'S', B::Beenden, K::Nein, "j", "", "", "Frage", "S", '-', 'S', 'T', kKeins, true},
    {"Schliessen_Ja_OGesetzt", 'T', 'O', 'S', B::Schliessen, K::Kein, "j", "", "", "Frage", "O", 'O', 'S', 'T', kKeins, true},
    {"Schliessen_Ja_OLeer_SGesetzt", 'T', '-', 'S', B::Schliessen, K::Kein, "j", "", "", "Frage", "S", '-', 'S', 'T', kKeins, true},
    {"Schliessen_Ja_OhneNamen_Bestaetigt", 'T', '-', '-', B::Schliessen, K::Kein, "j", "F", "", "Frage Speichern", "F", '-', 'F', 'T', kKeins, true},
    {"Schliessen_Ja_OhneNamen_Abgebrochen", 'T', '-', '-', B::Schliessen, K::Kein, "j", "x", "", "Frage Speichern", "", '-', '-', 'T', kKeins, true},
    {"Schliessen_Nein", 'T', 'O', 'S', B::Schliessen, K::Kein, "n", "", "", "Frage", "", 'O', 'S', 'T', kKeins, true},
    {"Schliessen_LeeresDokumentFragtAuch", '-', '-', '-', B::Schliessen, K::Kein, "n", "", "", "Frage", "", '-', '-', '-', kKeins, true},
};

// Where each command saves, by which of O and S are set: to O, to S, or
// through the save dialog (F). The open dialog is cancelled afterwards.
const Fall kWoGespeichertWird[] = {
    {"Speichern_O", 'T', 'O', 'S', B::Speichern, K::Kein, "", "", "", "", "O", 'O', 'S', 'T', kKeins, false},
    {"Speichern_S", 'T', '-', 'S', B::Speichern, K::Kein, "", "", "", "", "S", '-', 'S', 'T', kKeins, false},
    {"Speichern_Dialog", 'T', '-', '-', B::Speichern, K::Kein, "", "F", "", "Speichern", "F", 'F', 'F', 'T', kKeins, false},
    {"Schliessen_O", 'T', 'O', 'S', B::Schliessen, K::Kein, "j", "", "", "Frage", "O", 'O', 'S', 'T', kKeins, true},
    {"Schliessen_S", 'T', '-', 'S', B::Schliessen, K::Kein, "j", "", "", "Frage", "S", '-', 'S', 'T', kKeins, true},
    {"Schliessen_Dialog", 'T', '-', '-', B::Schliessen, K::Kein, "j", "F", "", "Frage Speichern", "F", '-', 'F', 'T', kKeins, true},
    {"Oeffnen_O", 'T', 'O', 'S', B::Oeffnen, K::Kein, "j", "", "x", "Frage Öffnen", "O", 'O', 'S', 'T', kKeins, false},
    {"Oeffnen_SGesetztDochDialog", 'T', '-', 'S', B::Oeffnen, K::Kein, "j", "F", "x", "Frage Speichern Öffnen", "F", '-', 'F', 'T', kKeins, false},
    {"Oeffnen_Dialog", 'T', '-', '-', B::Oeffnen, K::Kein, "j", "F", "x", "Frage Speichern Öffnen", "F", '-', 'F', 'T', kKeins, false},
    {"Neu_OGesetztDochDialog", 'T', 'O', 'S', B::Neu, K::Ja, "", "F", "", "Speichern", "F", '-', '-', '-', kKeins, false},
    {"Neu_SGesetztDochDialog", 'T', '-', 'S', B::Neu, K::Ja, "", "F", "", "Speichern", "F", '-', '-', '-', kKeins, false},
    {"Neu_Dialog", 'T', '-', '-', B::Neu, K::Ja, "", "F", "", "Speichern", "F", '-', '-', '-', kKeins, false},
    {"Beenden_OGesetztDochDialog", 'T', 'O', 'S', B::Beenden, K::Ja, "n", "F", "", "Speichern Frage", "F", 'O', 'F', 'T', kKeins, true},
    {"Beenden_SGesetztDochDialog", 'T', '-', 'S', B::Beenden, K::Ja, "n", "F", "", "Speichern Frage", "F", '-', 'F', 'T', kKeins, true},
    {"Beenden_Dialog", 'T', '-', '-', B::Beenden, K::Ja, "n", "F", "", "Speichern Frage", "F", '-', 'F', 'T', kKeins, true},
};

// A failing file operation ends the command where it failed; the message
// is shown and the program goes on.
const Fall kNachFehlern[] = {
    {"Speichern_OIstEinOrdner", 'T', 'O', 'S', B::Speichern, K::Kein, "", "", "", "Fehler", "", 'O', 'S', 'T', kKeins, false,
     'O', '-', "Datei \"%O\" kann nicht erstellt werden. Ist ein Verzeichnis."},
    {"Speichern_SIstEinOrdner", 'T', '-', 'S', B::Speichern, K::Kein, "", "", "", "Fehler", "", '-', 'S', 'T', kKeins, false,
     'S', '-', "Datei \"%S\" kann nicht erstellt werden. Ist ein Verzeichnis."},
    {"SpeichernUnter_LaesstOStehen", 'T', 'O', 'S', B::SpeichernUnter, K::Kein, "", "F", "", "Speichern Fehler", "", 'O', 'F', 'T', kKeins, false,
     'F', '-', "Datei \"%F\" kann nicht erstellt werden. Ist ein Verzeichnis."},
    {"Oeffnen_SpeichernScheitertOhneOeffnenDialog", 'T', 'O', 'S', B::Oeffnen, K::Kein, "j", "", "", "Frage Fehler", "", 'O', 'S', 'T', kKeins, false,
     'O', '-', "Datei \"%O\" kann nicht erstellt werden. Ist ein Verzeichnis."},
    {"Oeffnen_SpeichernUnterNeuemNamenScheitert", 'T', '-', '-', B::Oeffnen, K::Kein, "j", "F", "", "Frage Speichern Fehler", "", '-', 'F', 'T', kKeins, false,
     'F', '-', "Datei \"%F\" kann nicht erstellt werden. Ist ein Verzeichnis."},
    {"Oeffnen_DateiInzwischenEntferntBehaeltDenNamen", 'T', 'O', 'S', B::Oeffnen, K::Kein, "n", "", "G", "Frage Öffnen Fehler", "", 'O', 'S', 'T', kKeins, false,
     '-', 'G', "Datei %G kann nicht geöffnet werden. Datei oder Verzeichnis nicht gefunden."},
    {"Oeffnen_ZuGrossFuerDasFeld", 'T', '-', 'S', B::Oeffnen, K::Kein, "n", "", "K", "Frage Öffnen Fehler", "", '-', 'S', 'T', kKeins, false,
     '-', '-', "Text überschreitet Memo-Kapazität."},
    {"Neu_Ja_LaesstDasFensterStehen", 'T', 'O', 'S', B::Neu, K::Ja, "", "F", "", "Speichern Fehler", "", 'O', 'F', 'T', Fenster::Speichern2, false,
     'F', '-', "Datei \"%F\" kann nicht erstellt werden. Ist ein Verzeichnis."},
    {"Beenden_Ja_LaesstDasFensterStehen", 'T', 'O', 'S', B::Beenden, K::Ja, "", "F", "", "Speichern Fehler", "", 'O', 'F', 'T', Fenster::Speichern, false,
     'F', '-', "Datei \"%F\" kann nicht erstellt werden. Ist ein Verzeichnis."},
    {"Schliessen_ProgrammLaeuftWeiter", 'T', 'O', 'S', B::Schliessen, K::Kein, "j", "", "", "Frage Fehler", "", 'O', 'S', 'T', kKeins, false,
     'O', '-', "Datei \"%O\" kann nicht erstellt werden. Ist ein Verzeichnis."},
    {"Beenden_Nein_HauptfensterNimmtWiederEingaben", 'T', 'O', 'S', B::Beenden, K::Nein, "j", "", "", "Frage Fehler", "", 'O', 'S', 'T', kKeins, false,
     'O', '-', "Datei \"%O\" kann nicht erstellt werden. Ist ein Verzeichnis."},
    {"Beenden_Ja_FrageScheitertHauptfensterNimmtWiederEingaben", 'T', 'O', 'S', B::Beenden, K::Ja, "j", "F", "", "Speichern Frage Fehler", "F", 'O', 'F', 'T', kKeins, false,
     'O', '-', "Datei \"%O\" kann nicht erstellt werden. Ist ein Verzeichnis."},
};

std::string Name(const ::testing::TestParamInfo<Fall>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Zustaende, Dateibefehle, ::testing::ValuesIn(kZustaende), Name);
INSTANTIATE_TEST_SUITE_P(WoGespeichertWird, Dateibefehle, ::testing::ValuesIn(kWoGespeichertWird), Name);
INSTANTIATE_TEST_SUITE_P(NachFehlern, Dateibefehle, ::testing::ValuesIn(kNachFehlern), Name);

class Dateien : public test::ProgrammTest {
 protected:
  QString Datei(const QString& name, const QByteArray& bytes) {
    const QString pfad = ordner.filePath(name);
    QFile f(pfad);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return pfad;
  }
  QTemporaryDir ordner;
};

TEST_F(Dateien, ThePromptWindowsHoldTheirQuestionAndButtonsAtTheirPlaces) {
  const QString frage = QStringLiteral("Wollen Sie die Änderungen speichern?");
  const struct {
    QWidget* steuerelement;
    QRect platz;
    QString text;
  } faelle[] = {
      {FormSpeichern->SpeichernText, {40, 16, 184, 13}, frage},
      {FormSpeichern->SpeichernJa, {56, 40, 75, 25}, "&Ja"},
      {FormSpeichern->SpeichernNein, {136, 40, 75, 25}, "&Nein"},
      {FormSpeichern2->SpeichernText2, {16, 24, 257, 13}, frage},
      {FormSpeichern2->SpeichernJa2, {64, 48, 75, 25}, "&Ja"},
      {FormSpeichern2->SpeichernNein2, {144, 48, 75, 25}, "&Nein"},
  };
  for (const auto& fall : faelle) {
    // A label may grow beyond its designed width so that our font never
    // cuts off the question.
    const QRect platz = fall.steuerelement->geometry();
    if (qobject_cast<QPushButton*>(fall.steuerelement)) {
      EXPECT_EQ(platz, fall.platz) << fall.text.toStdString();
    } else {
      EXPECT_EQ(platz.topLeft(), fall.platz.topLeft()) << fall.text.toStdString();
      EXPECT_EQ(platz.size().expandedTo(fall.platz.size()), platz.size());
      EXPECT_GE(platz.width(), fall.steuerelement->sizeHint().width());
    }
    const auto* label = qobject_cast<QLabel*>(fall.steuerelement);
    const auto* knopf = qobject_cast<QPushButton*>(fall.steuerelement);
    EXPECT_EQ(label ? label->text() : knopf->text(), fall.text);
  }
  EXPECT_EQ(FormSpeichern->SpeichernText->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  EXPECT_EQ(FormSpeichern2->SpeichernText2->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  // "&Ja" comes first in the tab order and so has the focus when shown.
  const struct {
    TForm* fenster;
    QWidget* ja;
    QWidget* nein;
  } reihenfolgen[] = {
      {FormSpeichern, FormSpeichern->SpeichernJa, FormSpeichern->SpeichernNein},
      {FormSpeichern2, FormSpeichern2->SpeichernJa2, FormSpeichern2->SpeichernNein2},
  };
  for (const auto& r : reihenfolgen) {
    BlockierendesFensterOeffnen(*r.fenster);
    ASSERT_TRUE(WartenBisAktiv(r.fenster));
    EXPECT_EQ(QApplication::focusWidget(), r.ja);
    EXPECT_EQ(r.ja->nextInFocusChain(), r.nein);
    ZumHauptfensterZurueck(*r.fenster);
  }
}

TEST_F(Dateien, ATypeChangeSetsTheDefaultExtensionToTheTypesPattern) {
  const struct {
    int filterIndex;
    const char* defaultExt;
  } faelle[] = {{1, "*.txt"}, {2, "*.html"}, {3, "*.*"}, {0, "vorher"}, {4, "vorher"}};
  TSaveDialog& dialog = Programmfenster->DialogSchliessen;
  for (const auto& fall : faelle) {
    dialog.DefaultExt = QStringLiteral("vorher");
    dialog.FilterIndex = fall.filterIndex;
    ASSERT_TRUE(dialog.OnTypeChange);
    dialog.OnTypeChange();
    EXPECT_EQ(dialog.DefaultExt, QString::fromUtf8(fall.defaultExt)) << fall.filterIndex;
  }
}

TEST_F(Dateien, TheSaveDialogBeginsWithTheLastConfirmedTypeAndTheLastChosenExtension) {
  TProgrammfenster& p = *Programmfenster;
  const QString f = ordner.filePath("seite.html");
  p.TextFeld->ErsetzeGanzenText("x");
  skript->speichern.push_back(test::TypWaehlenUndBestaetigen(2, f));
  p.SpeichernUnter->trigger();
  skript->speichern.push_back(test::TypWaehlenUndAbbrechen(3));
  p.SpeichernUnter->trigger();
  // "&Neu" clears the names only.
  p.Neu->trigger();
  FormSpeichern2->SpeichernNein2->click();
  p.TextFeld->ErsetzeGanzenText("y");
  skript->speichern.push_back(test::Abbrechen());
  p.SpeichernUnter->trigger();
  EXPECT_EQ(skript->dialogAnfang, (QStringList{"|1|*.txt", f + "|2|*.html", "|2|*.*"}));
  EXPECT_EQ(Inhalt(f), QByteArray("x"));
}

TEST_F(Dateien, TypedTextIsSavedAsItsBytesWithoutAFinalLineBreak) {
  TProgrammfenster& p = *Programmfenster;
  p.TextFeld->setFocus();
  QTest::keyClick(p.TextFeld, Qt::Key_A);
  QTest::keyClick(p.TextFeld, Qt::Key_Return);
  QTest::keyClick(p.TextFeld, Qt::Key_B);
  skript->speichern.push_back(test::Bestaetigen(ordner.filePath("getippt.txt")));
  p.Speichern->trigger();
  EXPECT_EQ(Inhalt(ordner.filePath("getippt.txt")), QByteArray("a\r\nb"));
}

TEST_F(Dateien, EveryByteSurvivesOpeningAndSaving) {
  QByteArray alle;
  QByteArray alleGespeichert;
  for (int b = 0; b < 256; ++b) {
    alle += static_cast<char>(b);
    alleGespeichert += b == '\n' || b == '\r' ? QByteArray("\r\n") : QByteArray(1, static_cast<char>(b));
  }
  const struct {
    const char* name;
    QByteArray datei;
    qsizetype zeichen;  // the text's length in the field
    int zeilen;  // display lines; -1 where word wrap decides
    QByteArray gespeichert;
  } faelle[] = {
      {"LF", "a\nb", 4, 2, "a\r\nb"},
      {"lone CR", "a\rb", 4, 2, "a\r\nb"},
      {"LF CR", "a\n\rb", 6, 3, "a\r\n\r\nb"},
      {"UTF-8 für", "f\xC3\xBCr", 4, 1, "f\xC3\xBCr"},
      {"empty", "", 0, 0, ""},
      {"NUL in the middle", QByteArray("vor\0nach", 8), 8, 1, QByteArray("vor\0nach", 8)},
      {"no-break spaces", "a\xA0\xA0z", 4, 1, "a\xA0\xA0z"},
      {"all 256 byte values", alle, 258, -1, alleGespeichert},
  };
  TProgrammfenster& p = *Programmfenster;
  for (const auto& fall : faelle) {
    const QString pfad = Datei("datei.txt", fall.datei);
    if (p.TextFeld->TextLaenge() > 0 || !p.DialogOeffnen.FileName.isEmpty())
      skript->bestaetigung.push_back(false);
    skript->oeffnen.push_back(test::Bestaetigen(pfad));
    p.Oeffnen->trigger();
    EXPECT_EQ(p.TextFeld->TextLaenge(), fall.zeichen) << fall.name;
    if (fall.zeilen >= 0) EXPECT_EQ(p.TextFeld->ZeilenAnzahl(), fall.zeilen) << fall.name;
    QFile::remove(pfad);
    p.Speichern->trigger();
    EXPECT_EQ(Inhalt(pfad), fall.gespeichert) << fall.name;
    EXPECT_EQ(QFileInfo(pfad).size(), fall.gespeichert.size()) << fall.name;
  }
  EXPECT_FALSE(skript->protokoll.join(u'\n').contains("Fehler")) << skript->protokoll.join(u'\n').toStdString();
}

TEST_F(Dateien, OpeningTheTextTheFieldHoldsTouchesNothing) {
  TProgrammfenster& p = *Programmfenster;
  QByteArray datei;
  std::string text;
  for (int i = 0; i < 300; ++i) {
    datei += "Zeile " + QByteArray::number(i) + "\n";
    text += "Zeile " + std::to_string(i) + "\r\n";
  }
  const QString pfad = Datei("gleich.txt", datei);
  p.TextFeld->ErsetzeGanzenText(text);
  p.TextFeld->SetSelektion(500, 20);
  QScrollBar* leiste = p.TextFeld->verticalScrollBar();
  leiste->setValue(leiste->maximum() / 2);
  const int stand = leiste->value();
  ASSERT_GT(stand, 0);
  skript->bestaetigung.push_back(false);
  skript->oeffnen.push_back(test::Bestaetigen(pfad));
  p.Oeffnen->trigger();
  EXPECT_EQ(p.DialogOeffnen.FileName, pfad);
  EXPECT_EQ(p.TextFeld->SelStart(), 500);
  EXPECT_EQ(p.TextFeld->SelLength(), 20);
  EXPECT_EQ(leiste->value(), stand);
}

// A small tmpfs of its own, for failures only a real file system gives.
class Einhaengung {
 public:
  Einhaengung(const QString& pfad, const char* optionen) : pfad_(QFile::encodeName(pfad)) {
    QDir().mkpath(pfad);
    eingehaengt_ = ::mount("tmpfs", pfad_.constData(), "tmpfs", 0, optionen) == 0;
  }
  ~Einhaengung() {
    if (eingehaengt_) ::umount2(pfad_.constData(), MNT_DETACH);
  }
  bool Eingehaengt() const { return eingehaengt_; }
  bool NurLesen() {
    return ::mount(nullptr, pfad_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  QByteArray pfad_;
  bool eingehaengt_ = false;
};

TEST_F(Dateien, AFullOrReadOnlyDiskFailsTheSaveAndTheFileStaysWhole) {
  Einhaengung platte(ordner.filePath("platte"), "size=64k");
  if (!platte.Eingehaengt()) GTEST_SKIP() << "kann kein tmpfs einhängen (nicht root?)";
  const QString pfad = ordner.filePath("platte/alt.txt");
  const QByteArray vorher = "vorher\r\n" + QByteArray(8000, 'v');
  {
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vorher);
  }
  TProgrammfenster& p = *Programmfenster;
  p.DialogOeffnen.FileName = pfad;

  std::string gross;
  for (int i = 0; i < 4096; ++i) gross += std::string(62, 'n') + "\r\n";
  p.TextFeld->ErsetzeGanzenText(gross);
  p.Speichern->trigger();
  EXPECT_EQ(skript->protokoll, QStringList{"Fehler: Stream-Schreibfehler."});
  EXPECT_EQ(Inhalt(pfad), vorher);
  EXPECT_EQ(QDir(ordner.filePath("platte")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"alt.txt"});

  skript->protokoll.clear();
  ASSERT_TRUE(platte.NurLesen());
  p.TextFeld->ErsetzeGanzenText("kurz");
  p.Speichern->trigger();
  EXPECT_EQ(skript->protokoll,
            QStringList{"Fehler: Datei \"" + pfad + "\" kann nicht erstellt werden. Das Dateisystem ist nur lesbar."});
  EXPECT_EQ(Inhalt(pfad), vorher);
  EXPECT_EQ(p.DialogOeffnen.FileName, pfad);
}

}  // namespace
}  // namespace umlautix
