/*
 * Tests the file commands of the main window: Neu, Oeffnen, Speichern, SpeichernUnter, Beenden and
 * closing the frame. Each row of a table gives a starting text and pair of file names, the
 * scripted answers, and the files, names, text, prompt windows and program end expected
 * afterwards. Each row runs its command inside the real event loop, so the end of the program can
 * be seen, and the script's log gives the order of questions and dialogs. Further tests check the
 * two prompt windows' layout and focus, the save dialog's type handling, byte-exact round trips of
 * file contents, and failed saves on a full or read-only tmpfs.
 */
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

// The six commands a row can give; Schliessen closes the main window as the frame's button would.
enum class Befehl { Neu, Oeffnen, Speichern, SpeichernUnter, Beenden, Schliessen };
enum class Knopf { Kein, Ja, Nein };  // pressed in the prompt window after the command
// Which of the two prompt windows, FormSpeichern or FormSpeichern2, a row expects to be shown
// afterwards.
enum class Fenster { Keins, Speichern, Speichern2 };

// One row. Files and texts are named by letters:
//   files  O o.txt "alt O", S s.txt "alt S", G g.txt "G eins" LF "G zwei",
//          F f.txt (not there before), K a file beyond the field's capacity;
//          '-' is an empty name;
//   texts  T "Text T", 1 a single CR LF, G the text of g.txt, '-' empty.
// A row is written with the named steps below, from Zeile("name"); what a
// row leaves out is empty, '-', no window and a program that goes on.
struct Fall {
  // The row's name is also its test name, through Name below, so it must be a valid gtest
  // identifier.
  const char* name = "";
  char T = '-', O = '-', S = '-';  // the text, open and save file names before
  Befehl befehl = Befehl::Neu;
  Knopf knopf = Knopf::Kein;
  // One char per question-box answer, used in order: 'j' is yes, and any other char is no.
  const char* fragen = "";     // answers of the question box: j / n
  const char* speichern = "";  // save dialog runs: a file letter confirms it, x cancels
  const char* oeffnen = "";    // open dialog runs, likewise
  const char* ablauf = "";     // what was asked, in order: Frage, Speichern, Öffnen, Fehler
  const char* geschrieben = "";  // the files that hold the text T of before afterwards
  // The expected text and the open and save names afterwards, in the letters of T, O and S.
  char T_nach = '-', O_nach = '-', S_nach = '-';
  Fenster fenster = Fenster::Keins;  // the prompt window shown afterwards
  bool endet = false;                // the program ended
  // Failures: a folder stands where this file would be; this file is
  // removed once the open dialog has chosen it; the message shown.
  char ordner = '-';
  char weg = '-';
  const char* meldung = "";

  // Each builder returns a changed copy, so rows are built as constant expressions in one chain,
  // e.g. Zeile("x").Vor('T', 'O', 'S').Mit(B::Neu).
  constexpr Fall Vor(char text, char offen, char sichern) const {
    return Setze(&Fall::T, text).Setze(&Fall::O, offen).Setze(&Fall::S, sichern);
  }
  // The command, then the button pressed in the prompt window.
  constexpr Fall Mit(Befehl b, Knopf k = Knopf::Kein) const {
    return Setze(&Fall::befehl, b).Setze(&Fall::knopf, k);
  }
  constexpr Fall Fragen(const char* antworten) const { return Setze(&Fall::fragen, antworten); }
  constexpr Fall SpeichernDialog(const char* antworten) const {
    return Setze(&Fall::speichern, antworten);
  }
  constexpr Fall OeffnenDialog(const char* antworten) const {
    return Setze(&Fall::oeffnen, antworten);
  }
  constexpr Fall Gefragt(const char* folge) const { return Setze(&Fall::ablauf, folge); }
  constexpr Fall Geschrieben(const char* dateien) const {
    return Setze(&Fall::geschrieben, dateien);
  }
  constexpr Fall Nach(char text, char offen, char sichern) const {
    return Setze(&Fall::T_nach, text).Setze(&Fall::O_nach, offen).Setze(&Fall::S_nach, sichern);
  }
  constexpr Fall Zeigt(Fenster w) const { return Setze(&Fall::fenster, w); }
  constexpr Fall Endet() const { return Setze(&Fall::endet, true); }
  constexpr Fall Ordner(char datei) const { return Setze(&Fall::ordner, datei); }
  constexpr Fall Weg(char datei) const { return Setze(&Fall::weg, datei); }
  constexpr Fall Meldung(const char* text) const { return Setze(&Fall::meldung, text); }

 private:
  // Copies the row and overwrites one field through a pointer to member. T is deduced from both
  // arguments and must agree: Setze(&Fall::endet, true) gives bool.
  template <class T>
  constexpr Fall Setze(T Fall::*feld, T wert) const {
    Fall f = *this;
    f.*feld = wert;
    return f;
  }
};

// Starts a row with all defaults: empty text and names, command Neu, no button, nothing asked,
// nothing written, and a program that goes on.
constexpr Fall Zeile(const char* name) {
  Fall f;
  f.name = name;
  return f;
}

// gtest prints a failing row by its name instead of its raw bytes.
void PrintTo(const Fall& fall, std::ostream* os) { *os << fall.name; }

// The question every 'j' or 'n' answer must have been asked with; checked for each logged
// confirmation.
const char* const kFrage = "Möchten Sie die Änderungen speichern?";

// The field text for a text letter. G is g.txt as the field holds it, its LF turned into CR LF.
// '1', a lone CR LF, counts as a non-empty document in Neu_EinZeilenumbruchIstNichtLeer.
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
  // A missing or unreadable file reads as "<fehlt>", so a removed file can be expected by that
  // marker.
  if (!datei.open(QIODevice::ReadOnly)) return QByteArray("<fehlt>");
  return datei.readAll();
}

// Runs the steps inside the event loop, as the program does. Returns 0
// when the program asked the loop to end, 2 when it did not.
int InDerEreignisschleife(const std::function<void()>& schritte) {
  // The timers use a local QObject as their context, so their lambdas are dropped once this
  // function has returned.
  QObject kontext;
  QTimer::singleShot(0, &kontext, [&] {
    schritte();
    // This exit is queued behind whatever the steps posted, so that work runs before the loop ends
    // with 2. An exit the program asked for ends the loop first, with 0.
    QTimer::singleShot(0, &kontext, [] { QCoreApplication::exit(2); });
  });
  QTimer notbremse;
  notbremse.setSingleShot(true);
  // Emergency stop: after 20 seconds the loop ends with 1, which the test reports as a hang
  // instead of blocking the whole run.
  QObject::connect(&notbremse, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  notbremse.start(20000);
  // exec returns the code of the first exit: 0 from the program, 2 from the steps, 1 from the
  // timeout.
  return QCoreApplication::exec();
}

class Dateibefehle : public test::ProgrammTest, public ::testing::WithParamInterface<Fall> {
 protected:
  void SetUp() override {
    // The base builds and shows the windows first; the files are then made in this test's
    // temporary folder.
    ProgrammTest::SetUp();
    ASSERT_TRUE(ordner.isValid());
    Schreiben('O', "alt O");
    Schreiben('S', "alt S");
    // g.txt holds an LF break, so opening it also shows the conversion to CR LF in the field.
    Schreiben('G', "G eins\nG zwei");
    QFile gross(Pfad('K'));
    ASSERT_TRUE(gross.open(QIODevice::WriteOnly));
    // gross.txt is one byte beyond TMemo::Kapazitaet; resize makes it that long without writing
    // its bytes.
    ASSERT_TRUE(gross.resize(static_cast<qint64>(TMemo::Kapazitaet) + 1));
  }

  // Maps a file letter to its path in the temporary folder; any other letter, '-' included, gives
  // an empty path, which is the empty name.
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

  // Overwrites the file with the bytes; a file that cannot be opened fails the test at once.
  void Schreiben(char datei, const QByteArray& bytes) {
    QFile f(Pfad(datei));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // A scripted file dialog run: a letter confirms that file, x cancels.
  test::SkriptInteraktion::DateiAntwort Antwort(char c, char weg) {
    if (c == 'x') return test::Abbrechen();
    const QString pfad = Pfad(c);
    // Only the row's weg file is special: its answer deletes the file just before confirming it,
    // so the program is handed a name that no longer exists.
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
    // Knopf::Kein presses nothing, for rows that expect no window or leave it shown.
    if (knopf == Knopf::Kein) return;
    const bool ja = knopf == Knopf::Ja;
    // The visible prompt window gets the click; pressing with neither window shown fails the row.
    if (FormSpeichern->isVisible()) (ja ? FormSpeichern->SpeichernJa : FormSpeichern->SpeichernNein)->click();
    else if (FormSpeichern2->isVisible()) (ja ? FormSpeichern2->SpeichernJa2 : FormSpeichern2->SpeichernNein2)->click();
    else ADD_FAILURE() << "kein Fenster zum Drücken";
  }

  QTemporaryDir ordner;
};

TEST_P(Dateibefehle, LeaveFilesNamesTextAndWindowsAsTheTablesSay) {
  const Fall& fall = GetParam();
  TProgrammfenster& p = *Programmfenster;
  // The row's ordner file is replaced by a folder of the same name, so writing to it fails with
  // the directory message.
  if (fall.ordner != '-') {
    QFile::remove(Pfad(fall.ordner));
    ASSERT_TRUE(QDir().mkdir(Pfad(fall.ordner)));
  }
  p.TextFeld->ErsetzeGanzenText(Text(fall.T));
  // DialogOeffnen.FileName holds the open name O and DialogSchliessen.FileName the save name S; a
  // '-' letter sets an empty name.
  p.DialogOeffnen.FileName = Pfad(fall.O);
  p.DialogSchliessen.FileName = Pfad(fall.S);
  std::map<char, QByteArray> vorher;
  // The contents from before the command: files that geschrieben does not list must come out
  // unchanged.
  for (char d : {'O', 'S', 'F', 'G'}) vorher[d] = Inhalt(Pfad(d));
  for (const char* c = fall.fragen; *c; ++c) skript->bestaetigung.push_back(*c == 'j');
  // The dialog answers are built before the command runs; the weg file is removed only when its
  // dialog run answers.
  for (const char* c = fall.speichern; *c; ++c) skript->speichern.push_back(Antwort(*c, fall.weg));
  for (const char* c = fall.oeffnen; *c; ++c) skript->oeffnen.push_back(Antwort(*c, fall.weg));

  const int ende = InDerEreignisschleife([&] {
    Befehlen(fall.befehl);
    Druecken(fall.knopf);
  });
  // Code 1 means the 20-second stop fired; the checks below would then test a half-run command.
  ASSERT_NE(ende, 1) << "die Ereignisschleife hing";

  // What was asked, and the one message shown.
  QStringList ablauf;
  QString meldung;
  for (const QString& eintrag : skript->protokoll) {
    if (eintrag.startsWith("Bestätigung: ")) {
      // 13 is the length of "Bestätigung: " in QChars, with "ä" counted as one.
      EXPECT_EQ(eintrag.mid(13), QString::fromUtf8(kFrage));
      ablauf << "Frage";
    } else if (eintrag.startsWith("Fehler: ")) {
      ablauf << "Fehler";
      // 8 skips "Fehler: "; only the last message is kept, so a row can expect at most one.
      meldung = eintrag.mid(8);
    } else {
      // Dialog runs are logged as "Öffnen" and "Speichern" and keep those words in the sequence.
      ablauf << eintrag;
    }
  }
  // Oeffnen_Ja_OLeer_SpeichernBestaetigt, for instance, must log exactly "Frage Speichern Öffnen".
  EXPECT_EQ(ablauf.join(u' '), QString::fromUtf8(fall.ablauf));
  QString erwartet = QString::fromUtf8(fall.meldung);
  // %O, %S, %F and %G in the expected message become the full paths, e.g. %F becomes the folder's
  // f.txt.
  for (char d : {'O', 'S', 'F', 'G'}) erwartet.replace(QStringLiteral("%") + d, Pfad(d));
  EXPECT_EQ(meldung, erwartet);
  // A leftover answer means that a dialog or question the row expected never came.
  EXPECT_TRUE(skript->bestaetigung.empty() && skript->speichern.empty() && skript->oeffnen.empty())
      << "nicht jede vorgesehene Antwort wurde gebraucht";
  // Every save dialog run begins with the save file name, every open
  // dialog run with the open file name, as they were.
  qsizetype lauf = 0;
  // dialogAnfang has one entry per file dialog run in log order, so lauf walks both lists
  // together; a missing entry reads as empty and fails.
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
    // A listed file must hold the text from before the command, byte for byte; an unlisted file
    // keeps its old content; the weg file must be gone.
    const bool geschrieben = std::strchr(fall.geschrieben, d) != nullptr;
    QByteArray soll = geschrieben ? QByteArray::fromStdString(Text(fall.T)) : vorher[d];
    if (d == fall.weg) soll = "<fehlt>";
    EXPECT_EQ(Inhalt(Pfad(d)), soll) << "Datei " << d;
  }
  EXPECT_EQ(p.DialogOeffnen.FileName, Pfad(fall.O_nach));
  EXPECT_EQ(p.DialogSchliessen.FileName, Pfad(fall.S_nach));
  EXPECT_EQ(p.TextFeld->GanzerText(), Text(fall.T_nach));

  // The loop ended with 0 exactly when the row says the program ends, and an ended program has its
  // main window hidden.
  EXPECT_EQ(ende == 0, fall.endet);
  EXPECT_EQ(p.isVisible(), !fall.endet);
  EXPECT_EQ(FormSpeichern->isVisible(), fall.fenster == Fenster::Speichern);
  EXPECT_EQ(FormSpeichern2->isVisible(), fall.fenster == Fenster::Speichern2);
  // The main window takes input unless a prompt window is shown.
  if (!fall.endet) EXPECT_EQ(p.isEnabled(), fall.fenster == Fenster::Keins);
}

using B = Befehl;
using K = Knopf;

// Each command in each state that matters: whether text, O and S are set, which prompt window and
// button, and how questions and dialogs are answered. Neu with text or an open name shows
// FormSpeichern2; Ja there runs the save dialog, and any outcome empties text and names. Beenden
// with text shows FormSpeichern, and Ja runs the save dialog before the question. Every Schliessen
// row is asked the question, even for an empty document.
constexpr Fall kZustaende[] = {
    Zeile("Neu_OUndTLeer").Vor('-', '-', 'S').Mit(B::Neu).Nach('-', '-', 'S'),
    Zeile("Neu_EinZeilenumbruchIstNichtLeer").Vor('1', '-', '-').Mit(B::Neu).Nach('1', '-', '-')
        .Zeigt(Fenster::Speichern2),
    Zeile("Neu_GeoeffneteDateiOhneText").Vor('-', 'O', '-').Mit(B::Neu).Nach('-', 'O', '-')
        .Zeigt(Fenster::Speichern2),
    Zeile("Neu_Ja_Bestaetigt").Vor('T', 'O', 'S').Mit(B::Neu, K::Ja).SpeichernDialog("F")
        .Gefragt("Speichern").Geschrieben("F").Nach('-', '-', '-'),
    Zeile("Neu_Ja_Abgebrochen").Vor('T', 'O', 'S').Mit(B::Neu, K::Ja).SpeichernDialog("x")
        .Gefragt("Speichern").Nach('-', '-', '-'),
    Zeile("Neu_Nein").Vor('T', 'O', 'S').Mit(B::Neu, K::Nein).Nach('-', '-', '-'),
    Zeile("Oeffnen_OUndTLeer").Vor('-', '-', 'S').Mit(B::Oeffnen).OeffnenDialog("G")
        .Gefragt("Öffnen").Nach('G', 'G', 'S'),
    Zeile("Oeffnen_OUndTLeer_Abgebrochen").Vor('-', '-', 'S').Mit(B::Oeffnen).OeffnenDialog("x")
        .Gefragt("Öffnen").Nach('-', '-', 'S'),
    Zeile("Oeffnen_Ja_OGesetzt").Vor('T', 'O', 'S').Mit(B::Oeffnen).Fragen("j").OeffnenDialog("G")
        .Gefragt("Frage Öffnen").Geschrieben("O").Nach('G', 'G', 'S'),
    Zeile("Oeffnen_Ja_OGesetzt_Abgebrochen").Vor('T', 'O', 'S').Mit(B::Oeffnen).Fragen("j")
        .OeffnenDialog("x").Gefragt("Frage Öffnen").Geschrieben("O").Nach('T', 'O', 'S'),
    Zeile("Oeffnen_Ja_OLeer_SpeichernBestaetigt").Vor('T', '-', 'S').Mit(B::Oeffnen).Fragen("j")
        .SpeichernDialog("F").OeffnenDialog("G").Gefragt("Frage Speichern Öffnen")
        .Geschrieben("F").Nach('G', 'G', 'F'),
    Zeile("Oeffnen_Ja_OLeer_BeideAbgebrochenAusserSpeichern").Vor('T', '-', '-').Mit(B::Oeffnen)
        .Fragen("j").SpeichernDialog("F").OeffnenDialog("x").Gefragt("Frage Speichern Öffnen")
        .Geschrieben("F").Nach('T', '-', 'F'),
    Zeile("Oeffnen_Ja_OLeer_SpeichernAbgebrochen").Vor('T', '-', 'S').Mit(B::Oeffnen).Fragen("j")
        .SpeichernDialog("x").OeffnenDialog("G").Gefragt("Frage Speichern Öffnen")
        .Nach('G', 'G', 'S'),
    Zeile("Oeffnen_Ja_OLeer_BeideAbgebrochen").Vor('T', '-', '-').Mit(B::Oeffnen).Fragen("j")
        .SpeichernDialog("x").OeffnenDialog("x").Gefragt("Frage Speichern Öffnen")
        .Nach('T', '-', '-'),
    Zeile("Oeffnen_Nein").Vor('T', 'O', 'S').Mit(B::Oeffnen).Fragen("n").OeffnenDialog("G")
        .Gefragt("Frage Öffnen").Nach('G', 'G', 'S'),
    Zeile("Oeffnen_Nein_Abgebrochen").Vor('T', 'O', 'S').Mit(B::Oeffnen).Fragen("n")
        .OeffnenDialog("x").Gefragt("Frage Öffnen").Nach('T', 'O', 'S'),
    Zeile("Speichern_OGesetzt").Vor('T', 'O', 'S').Mit(B::Speichern).Geschrieben("O")
        .Nach('T', 'O', 'S'),
    Zeile("Speichern_OLeer_SGesetzt").Vor('T', '-', 'S').Mit(B::Speichern).Geschrieben("S")
        .Nach('T', '-', 'S'),
    Zeile("Speichern_OUndSLeer").Vor('T', '-', '-').Mit(B::Speichern).SpeichernDialog("F")
        .Gefragt("Speichern").Geschrieben("F").Nach('T', 'F', 'F'),
    Zeile("Speichern_OUndSLeer_Abgebrochen").Vor('T', '-', '-').Mit(B::Speichern)
        .SpeichernDialog("x").Gefragt("Speichern").Nach('T', '-', '-'),
    Zeile("SpeichernUnter_Bestaetigt").Vor('T', 'O', 'S').Mit(B::SpeichernUnter)
        .SpeichernDialog("F").Gefragt("Speichern").Geschrieben("F").Nach('T', 'F', 'F'),
    Zeile("SpeichernUnter_Abgebrochen").Vor('T', 'O', 'S').Mit(B::SpeichernUnter)
        .SpeichernDialog("x").Gefragt("Speichern").Nach('T', 'S', 'S'),
    Zeile("SpeichernUnter_AbgebrochenOhneS").Vor('T', 'O', '-').Mit(B::SpeichernUnter)
        .SpeichernDialog("x").Gefragt("Speichern").Nach('T', '-', '-'),
    Zeile("Beenden_OUndTLeer_Nein").Vor('-', '-', 'S').Mit(B::Beenden).Fragen("n")
        .Gefragt("Frage").Nach('-', '-', 'S').Endet(),
    Zeile("Beenden_OUndTLeer_JaOhneNamen").Vor('-', '-', '-').Mit(B::Beenden).Fragen("j")
        .SpeichernDialog("F").Gefragt("Frage Speichern").Geschrieben("F").Nach('-', '-', 'F')
        .Endet(),
    Zeile("Beenden_ZeigtDasFenster").Vor('T', '-', '-').Mit(B::Beenden).Nach('T', '-', '-')
        .Zeigt(Fenster::Speichern),
    Zeile("Beenden_Ja_Bestaetigt").Vor('T', '-', '-').Mit(B::Beenden, K::Ja).Fragen("j")
        .SpeichernDialog("F").Gefragt("Speichern Frage").Geschrieben("F").Nach('T', '-', 'F')
        .Endet(),
    Zeile("Beenden_Ja_Bestaetigt_OGesetzt").Vor('T', 'O', 'S').Mit(B::Beenden, K::Ja).Fragen("j")
        .SpeichernDialog("F").Gefragt("Speichern Frage").Geschrieben("FO").Nach('T', 'O', 'F')
        .Endet(),
    Zeile("Beenden_Ja_Abgebrochen").Vor('T', 'O', 'S').Mit(B::Beenden, K::Ja).SpeichernDialog("x")
        .Gefragt("Speichern").Nach('T', 'O', 'S'),
    Zeile("Beenden_Nein_FrageNein").Vor('T', 'O', 'S').Mit(B::Beenden, K::Nein).Fragen("n")
        .Gefragt("Frage").Nach('T', 'O', 'S').Endet(),
    Zeile("Beenden_Nein_FrageJa").Vor('T', '-', 'S').Mit(B::Beenden, K::Nein).Fragen("j")
        .Gefragt("Frage").Geschrieben("S").Nach('T', '-', 'S').Endet(),
    Zeile("Schliessen_Ja_OGesetzt").Vor('T', 'O', 'S').Mit(B::Schliessen).Fragen("j")
        .Gefragt("Frage").Geschrieben("O").Nach('T', 'O', 'S').Endet(),
    Zeile("Schliessen_Ja_OLeer_SGesetzt").Vor('T', '-', 'S').Mit(B::Schliessen).Fragen("j")
        .Gefragt("Frage").Geschrieben("S").Nach('T', '-', 'S').Endet(),
    Zeile("Schliessen_Ja_OhneNamen_Bestaetigt").Vor('T', '-', '-').Mit(B::Schliessen).Fragen("j")
        .SpeichernDialog("F").Gefragt("Frage Speichern").Geschrieben("F").Nach('T', '-', 'F')
        .Endet(),
    Zeile("Schliessen_Ja_OhneNamen_Abgebrochen").Vor('T', '-', '-').Mit(B::Schliessen).Fragen("j")
        .SpeichernDialog("x").Gefragt("Frage Speichern").Nach('T', '-', '-').Endet(),
    Zeile("Schliessen_Nein").Vor('T', 'O', 'S').Mit(B::Schliessen).Fragen("n").Gefragt("Frage")
        .Nach('T', 'O', 'S').Endet(),
    Zeile("Schliessen_LeeresDokumentFragtAuch").Vor('-', '-', '-').Mit(B::Schliessen).Fragen("n")
        .Gefragt("Frage").Nach('-', '-', '-').Endet(),
};

// Where each command saves, by which of O and S are set: to O, to S, or
// through the save dialog (F). The open dialog is cancelled afterwards.
constexpr Fall kWoGespeichertWird[] = {
    Zeile("Speichern_O").Vor('T', 'O', 'S').Mit(B::Speichern).Geschrieben("O").Nach('T', 'O', 'S'),
    Zeile("Speichern_S").Vor('T', '-', 'S').Mit(B::Speichern).Geschrieben("S").Nach('T', '-', 'S'),
    Zeile("Speichern_Dialog").Vor('T', '-', '-').Mit(B::Speichern).SpeichernDialog("F")
        .Gefragt("Speichern").Geschrieben("F").Nach('T', 'F', 'F'),
    Zeile("Schliessen_O").Vor('T', 'O', 'S').Mit(B::Schliessen).Fragen("j").Gefragt("Frage")
        .Geschrieben("O").Nach('T', 'O', 'S').Endet(),
    Zeile("Schliessen_S").Vor('T', '-', 'S').Mit(B::Schliessen).Fragen("j").Gefragt("Frage")
        .Geschrieben("S").Nach('T', '-', 'S').Endet(),
    Zeile("Schliessen_Dialog").Vor('T', '-', '-').Mit(B::Schliessen).Fragen("j")
        .SpeichernDialog("F").Gefragt("Frage Speichern").Geschrieben("F").Nach('T', '-', 'F')
        .Endet(),
    Zeile("Oeffnen_O").Vor('T', 'O', 'S').Mit(B::Oeffnen).Fragen("j").OeffnenDialog("x")
        .Gefragt("Frage Öffnen").Geschrieben("O").Nach('T', 'O', 'S'),
    Zeile("Oeffnen_SGesetztDochDialog").Vor('T', '-', 'S').Mit(B::Oeffnen).Fragen("j")
        .SpeichernDialog("F").OeffnenDialog("x").Gefragt("Frage Speichern Öffnen")
        .Geschrieben("F").Nach('T', '-', 'F'),
    Zeile("Oeffnen_Dialog").Vor('T', '-', '-').Mit(B::Oeffnen).Fragen("j").SpeichernDialog("F")
        .OeffnenDialog("x").Gefragt("Frage Speichern Öffnen").Geschrieben("F").Nach('T', '-', 'F'),
    Zeile("Neu_OGesetztDochDialog").Vor('T', 'O', 'S').Mit(B::Neu, K::Ja).SpeichernDialog("F")
        .Gefragt("Speichern").Geschrieben("F").Nach('-', '-', '-'),
    Zeile("Neu_SGesetztDochDialog").Vor('T', '-', 'S').Mit(B::Neu, K::Ja).SpeichernDialog("F")
        .Gefragt("Speichern").Geschrieben("F").Nach('-', '-', '-'),
    Zeile("Neu_Dialog").Vor('T', '-', '-').Mit(B::Neu, K::Ja).SpeichernDialog("F")
        .Gefragt("Speichern").Geschrieben("F").Nach('-', '-', '-'),
    Zeile("Beenden_OGesetztDochDialog").Vor('T', 'O', 'S').Mit(B::Beenden, K::Ja).Fragen("n")
        .SpeichernDialog("F").Gefragt("Speichern Frage").Geschrieben("F").Nach('T', 'O', 'F')
        .Endet(),
    Zeile("Beenden_SGesetztDochDialog").Vor('T', '-', 'S').Mit(B::Beenden, K::Ja).Fragen("n")
        .SpeichernDialog("F").Gefragt("Speichern Frage").Geschrieben("F").Nach('T', '-', 'F')
        .Endet(),
    Zeile("Beenden_Dialog").Vor('T', '-', '-').Mit(B::Beenden, K::Ja).Fragen("n")
        .SpeichernDialog("F").Gefragt("Speichern Frage").Geschrieben("F").Nach('T', '-', 'F')
        .Endet(),
};

// A failing file operation ends the command where it failed; the message
// is shown and the program goes on.
constexpr Fall kNachFehlern[] = {
    Zeile("Speichern_OIstEinOrdner").Vor('T', 'O', 'S').Mit(B::Speichern).Gefragt("Fehler")
        .Nach('T', 'O', 'S').Ordner('O')
        .Meldung("Datei \"%O\" kann nicht erstellt werden. Ist ein Verzeichnis."),
    Zeile("Speichern_SIstEinOrdner").Vor('T', '-', 'S').Mit(B::Speichern).Gefragt("Fehler")
        .Nach('T', '-', 'S').Ordner('S')
        .Meldung("Datei \"%S\" kann nicht erstellt werden. Ist ein Verzeichnis."),
    Zeile("SpeichernUnter_LaesstOStehen").Vor('T', 'O', 'S').Mit(B::SpeichernUnter)
        .SpeichernDialog("F").Gefragt("Speichern Fehler").Nach('T', 'O', 'F').Ordner('F')
        .Meldung("Datei \"%F\" kann nicht erstellt werden. Ist ein Verzeichnis."),
    Zeile("Oeffnen_SpeichernScheitertOhneOeffnenDialog").Vor('T', 'O', 'S').Mit(B::Oeffnen)
        .Fragen("j").Gefragt("Frage Fehler").Nach('T', 'O', 'S').Ordner('O')
        .Meldung("Datei \"%O\" kann nicht erstellt werden. Ist ein Verzeichnis."),
    Zeile("Oeffnen_SpeichernUnterNeuemNamenScheitert").Vor('T', '-', '-').Mit(B::Oeffnen)
        .Fragen("j").SpeichernDialog("F").Gefragt("Frage Speichern Fehler").Nach('T', '-', 'F')
        .Ordner('F').Meldung("Datei \"%F\" kann nicht erstellt werden. Ist ein Verzeichnis."),
    Zeile("Oeffnen_DateiInzwischenEntferntBehaeltDenNamen").Vor('T', 'O', 'S').Mit(B::Oeffnen)
        .Fragen("n").OeffnenDialog("G").Gefragt("Frage Öffnen Fehler").Nach('T', 'O', 'S')
        .Weg('G')
        .Meldung("Datei %G kann nicht geöffnet werden. Datei oder Verzeichnis nicht gefunden."),
    Zeile("Oeffnen_ZuGrossFuerDasFeld").Vor('T', '-', 'S').Mit(B::Oeffnen).Fragen("n")
        .OeffnenDialog("K").Gefragt("Frage Öffnen Fehler").Nach('T', '-', 'S')
        .Meldung("Text überschreitet Memo-Kapazität."),
    Zeile("Neu_Ja_LaesstDasFensterStehen").Vor('T', 'O', 'S').Mit(B::Neu, K::Ja)
        .SpeichernDialog("F").Gefragt("Speichern Fehler").Nach('T', 'O', 'F')
        .Zeigt(Fenster::Speichern2).Ordner('F')
        .Meldung("Datei \"%F\" kann nicht erstellt werden. Ist ein Verzeichnis."),
    Zeile("Beenden_Ja_LaesstDasFensterStehen").Vor('T', 'O', 'S').Mit(B::Beenden, K::Ja)
        .SpeichernDialog("F").Gefragt("Speichern Fehler").Nach('T', 'O', 'F')
        .Zeigt(Fenster::Speichern).Ordner('F')
        .Meldung("Datei \"%F\" kann nicht erstellt werden. Ist ein Verzeichnis."),
    Zeile("Schliessen_ProgrammLaeuftWeiter").Vor('T', 'O', 'S').Mit(B::Schliessen).Fragen("j")
        .Gefragt("Frage Fehler").Nach('T', 'O', 'S').Ordner('O')
        .Meldung("Datei \"%O\" kann nicht erstellt werden. Ist ein Verzeichnis."),
    Zeile("Beenden_Nein_HauptfensterNimmtWiederEingaben").Vor('T', 'O', 'S')
        .Mit(B::Beenden, K::Nein).Fragen("j").Gefragt("Frage Fehler").Nach('T', 'O', 'S')
        .Ordner('O').Meldung("Datei \"%O\" kann nicht erstellt werden. Ist ein Verzeichnis."),
    Zeile("Beenden_Ja_FrageScheitertHauptfensterNimmtWiederEingaben").Vor('T', 'O', 'S')
        .Mit(B::Beenden, K::Ja).Fragen("j").SpeichernDialog("F").Gefragt("Speichern Frage Fehler")
        .Geschrieben("F").Nach('T', 'O', 'F').Ordner('O')
        .Meldung("Datei \"%O\" kann nicht erstellt werden. Ist ein Verzeichnis."),
};

// Test names come straight from the rows' names, so each name must already be a valid identifier.
std::string Name(const ::testing::TestParamInfo<Fall>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Zustaende, Dateibefehle, ::testing::ValuesIn(kZustaende), Name);
// Here Speichern and Schliessen save to O, else to S, else through the dialog. Oeffnen saves to O,
// or else through the dialog even when S is set. Neu and Beenden with Ja always use the dialog,
// and a cancelled open dialog leaves the text.
INSTANTIATE_TEST_SUITE_P(WoGespeichertWird, Dateibefehle, ::testing::ValuesIn(kWoGespeichertWird), Name);
// A folder in place of the target file makes the save fail. The command stops there: no later
// dialog runs, names set before the failure stay, a prompt window stays shown and the program goes
// on. The too-large file K fails the open with the capacity message.
INSTANTIATE_TEST_SUITE_P(NachFehlern, Dateibefehle, ::testing::ValuesIn(kNachFehlern), Name);

// Fresh-program tests with a temporary folder for their files.
class Dateien : public test::ProgrammTest {
 protected:
  // Writes the bytes to a file in the folder and returns its path; a failed open is reported, but
  // the path is still returned.
  QString Datei(const QString& name, const QByteArray& bytes) {
    const QString pfad = ordner.filePath(name);
    QFile f(pfad);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return pfad;
  }
  QTemporaryDir ordner;
};

struct Steuerfall {
  const char* name;
  // A function, read only when the test runs, because the windows are built per test, after this
  // table is made.
  QWidget* (*steuerelement)();
  // The designed geometry: x, y, width and height in the window.
  QRect platz;
  const char* text;
};

void PrintTo(const Steuerfall& f, std::ostream* os) { *os << f.name; }

const char* const kSpeicherfrage = "Wollen Sie die Änderungen speichern?";

const Steuerfall kSteuerelemente[] = {
    {"SpeichernText", []() -> QWidget* { return FormSpeichern->SpeichernText; }, {40, 16, 184, 13},
     kSpeicherfrage},
    {"SpeichernJa", []() -> QWidget* { return FormSpeichern->SpeichernJa; }, {56, 40, 75, 25},
     "&Ja"},
    {"SpeichernNein", []() -> QWidget* { return FormSpeichern->SpeichernNein; }, {136, 40, 75, 25},
     "&Nein"},
    {"SpeichernText2", []() -> QWidget* { return FormSpeichern2->SpeichernText2; },
     {16, 24, 257, 13}, kSpeicherfrage},
    {"SpeichernJa2", []() -> QWidget* { return FormSpeichern2->SpeichernJa2; }, {64, 48, 75, 25},
     "&Ja"},
    {"SpeichernNein2", []() -> QWidget* { return FormSpeichern2->SpeichernNein2; },
     {144, 48, 75, 25}, "&Nein"},
};

class Speicherfenster : public Dateien, public ::testing::WithParamInterface<Steuerfall> {};

TEST_P(Speicherfenster, HoldTheirQuestionAndButtonsAtTheirPlaces) {
  const Steuerfall& fall = GetParam();
  QWidget* steuerelement = fall.steuerelement();
  // A label may grow beyond its designed width so that our font never
  // cuts off the question.
  const QRect platz = steuerelement->geometry();
  // Buttons must sit exactly at their designed place. Labels keep their top-left, may only grow
  // beyond the designed size, and must be at least as wide as their text needs.
  if (qobject_cast<QPushButton*>(steuerelement)) {
    EXPECT_EQ(platz, fall.platz);
  } else {
    EXPECT_EQ(platz.topLeft(), fall.platz.topLeft());
    // expandedTo leaves the size unchanged only if it is at least the designed size in both
    // directions: 200 by 13 against 184 by 13 passes, 180 by 13 fails.
    EXPECT_EQ(platz.size().expandedTo(fall.platz.size()), platz.size());
    EXPECT_GE(platz.width(), steuerelement->sizeHint().width());
  }
  const auto* label = qobject_cast<QLabel*>(steuerelement);
  const auto* knopf = qobject_cast<QPushButton*>(steuerelement);
  // Each control is a label or a button, and its text must match, including the & of its mnemonic.
  EXPECT_EQ(label ? label->text() : knopf->text(), QString::fromUtf8(fall.text));
}

INSTANTIATE_TEST_SUITE_P(Dateien, Speicherfenster, ::testing::ValuesIn(kSteuerelemente),
                         test::NachName());

TEST_F(Dateien, ThePromptWindowsAlignTheirQuestionAsDesigned) {
  // Only the horizontal part of the alignment is compared; the vertical flags may be anything.
  EXPECT_EQ(FormSpeichern->SpeichernText->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  EXPECT_EQ(FormSpeichern2->SpeichernText2->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

struct Reihenfolge {
  const char* name;
  TForm* (*fenster)();
  QWidget* (*ja)();
  QWidget* (*nein)();
};

void PrintTo(const Reihenfolge& r, std::ostream* os) { *os << r.name; }

const Reihenfolge kReihenfolgen[] = {
    {"FormSpeichern", []() -> TForm* { return FormSpeichern; },
     []() -> QWidget* { return FormSpeichern->SpeichernJa; },
     []() -> QWidget* { return FormSpeichern->SpeichernNein; }},
    {"FormSpeichern2", []() -> TForm* { return FormSpeichern2; },
     []() -> QWidget* { return FormSpeichern2->SpeichernJa2; },
     []() -> QWidget* { return FormSpeichern2->SpeichernNein2; }},
};

class Fokus : public Dateien, public ::testing::WithParamInterface<Reihenfolge> {};

// "&Ja" comes first in the tab order and so has the focus when shown.
TEST_P(Fokus, ThePromptWindowsFocusJaFirst) {
  const Reihenfolge& r = GetParam();
  // Opens the window the way the program does, then waits until it is really active before reading
  // the focus.
  BlockierendesFensterOeffnen(*r.fenster());
  ASSERT_TRUE(WartenBisAktiv(r.fenster()));
  EXPECT_EQ(QApplication::focusWidget(), r.ja());
  EXPECT_EQ(r.ja()->nextInFocusChain(), r.nein());
  ZumHauptfensterZurueck(*r.fenster());
}

INSTANTIATE_TEST_SUITE_P(Dateien, Fokus, ::testing::ValuesIn(kReihenfolgen), test::NachName());

struct Typfall {
  const char* name;
  int filterIndex;
  const char* defaultExt;
};

void PrintTo(const Typfall& f, std::ostream* os) { *os << f.name; }

// Indexes 1 to 3 give the three patterns; 0 and 4 leave DefaultExt as it was ("vorher").
const Typfall kTypfaelle[] = {
    {"Textdatei", 1, "*.txt"}, {"HtmlDatei", 2, "*.html"}, {"AlleDateien", 3, "*.*"},
    {"KeinTyp", 0, "vorher"},  {"HinterDemLetzten", 4, "vorher"},
};

class Typwechsel : public Dateien, public ::testing::WithParamInterface<Typfall> {};

TEST_P(Typwechsel, SetsTheDefaultExtensionToTheTypesPattern) {
  const Typfall& fall = GetParam();
  TSaveDialog& dialog = Programmfenster->DialogSchliessen;
  dialog.DefaultExt = QStringLiteral("vorher");
  dialog.FilterIndex = fall.filterIndex;
  ASSERT_TRUE(dialog.OnTypeChange);
  // Called directly, as the dialog would on a type change, after FilterIndex has been set.
  dialog.OnTypeChange();
  EXPECT_EQ(dialog.DefaultExt, QString::fromUtf8(fall.defaultExt));
}

INSTANTIATE_TEST_SUITE_P(Dateien, Typwechsel, ::testing::ValuesIn(kTypfaelle), test::NachName());

TEST_F(Dateien, TheSaveDialogBeginsWithTheLastConfirmedTypeAndTheLastChosenExtension) {
  TProgrammfenster& p = *Programmfenster;
  const QString f = ordner.filePath("seite.html");
  p.TextFeld->ErsetzeGanzenText("x");
  // First run: type 2 is picked and f is confirmed, which writes "x".
  skript->speichern.push_back(test::TypWaehlenUndBestaetigen(2, f));
  p.SpeichernUnter->trigger();
  // Second run: type 3 is picked, its handler sets DefaultExt to *.*, and the run is cancelled, so
  // the stored index stays 2.
  skript->speichern.push_back(test::TypWaehlenUndAbbrechen(3));
  p.SpeichernUnter->trigger();
  // "&Neu" clears the names only.
  p.Neu->trigger();
  // Neu with text shows FormSpeichern2; Nein discards the text.
  FormSpeichern2->SpeichernNein2->click();
  p.TextFeld->ErsetzeGanzenText("y");
  skript->speichern.push_back(test::Abbrechen());
  p.SpeichernUnter->trigger();
  // The runs start unnamed at type 1, then with f at type 2, then, after Neu, with no name but
  // still type 2 and the *.* left by the cancelled run.
  EXPECT_EQ(skript->dialogAnfang, (QStringList{"|1|*.txt", f + "|2|*.html", "|2|*.*"}));
  EXPECT_EQ(Inhalt(f), QByteArray("x"));
}

TEST_F(Dateien, TypedTextIsSavedAsItsBytesWithoutAFinalLineBreak) {
  TProgrammfenster& p = *Programmfenster;
  p.TextFeld->setFocus();
  // Typed as keys: Return makes the field's break, which is saved as CR LF, and no break is added
  // after b.
  QTest::keyClick(p.TextFeld, Qt::Key_A);
  QTest::keyClick(p.TextFeld, Qt::Key_Return);
  QTest::keyClick(p.TextFeld, Qt::Key_B);
  skript->speichern.push_back(test::Bestaetigen(ordner.filePath("getippt.txt")));
  p.Speichern->trigger();
  EXPECT_EQ(Inhalt(ordner.filePath("getippt.txt")), QByteArray("a\r\nb"));
}

struct Bytefall {
  const char* name;
  QByteArray datei;
  qsizetype zeichen;  // the text's length in the field
  int zeilen;  // display lines; -1 where word wrap decides
  QByteArray gespeichert;
};

void PrintTo(const Bytefall& f, std::ostream* os) { *os << f.name; }

// Every byte value from 0 to 255 once, in order.
QByteArray AlleBytes() {
  QByteArray alle;
  for (int b = 0; b < 256; ++b) alle += static_cast<char>(b);
  return alle;
}

QByteArray AlleBytesGespeichert() {
  QByteArray alle;
  for (int b = 0; b < 256; ++b)
    alle += b == '\n' || b == '\r' ? QByteArray("\r\n") : QByteArray(1, static_cast<char>(b));
  return alle;
}

// Each file is opened, then saved back. LF and a lone CR each become one CR LF, and LF then CR
// gives two breaks. UTF-8, NUL and no-break bytes stay as they are, one character per byte. All
// 256 values give 258 characters, because \n and \r each grow to two.
const Bytefall kBytefaelle[] = {
    {"LF", "a\nb", 4, 2, "a\r\nb"},
    {"LoneCR", "a\rb", 4, 2, "a\r\nb"},
    {"LF_CR", "a\n\rb", 6, 3, "a\r\n\r\nb"},
    {"Utf8", "f\xC3\xBCr", 4, 1, "f\xC3\xBCr"},
    {"Empty", "", 0, 0, ""},
    {"NulInTheMiddle", QByteArray("vor\0nach", 8), 8, 1, QByteArray("vor\0nach", 8)},
    {"NoBreakSpaces", "a\xA0\xA0z", 4, 1, "a\xA0\xA0z"},
    {"All256ByteValues", AlleBytes(), 258, -1, AlleBytesGespeichert()},
};

class Bytes : public Dateien, public ::testing::WithParamInterface<Bytefall> {};

TEST_P(Bytes, SurviveOpeningAndSaving) {
  const Bytefall& fall = GetParam();
  TProgrammfenster& p = *Programmfenster;
  const QString pfad = Datei("datei.txt", fall.datei);
  // A question comes only if the field has text or an open name is set; the answer is no, so
  // nothing is saved first.
  if (p.TextFeld->TextLaenge() > 0 || !p.DialogOeffnen.FileName.isEmpty())
    skript->bestaetigung.push_back(false);
  skript->oeffnen.push_back(test::Bestaetigen(pfad));
  p.Oeffnen->trigger();
  EXPECT_EQ(p.TextFeld->TextLaenge(), fall.zeichen);
  if (fall.zeilen >= 0) EXPECT_EQ(p.TextFeld->ZeilenAnzahl(), fall.zeilen);
  // Removed so that the saved file is created afresh and its content can only come from the field.
  QFile::remove(pfad);
  // Saves to the open name, the file just opened.
  p.Speichern->trigger();
  EXPECT_EQ(Inhalt(pfad), fall.gespeichert);
  EXPECT_EQ(QFileInfo(pfad).size(), fall.gespeichert.size());
  // No error message for any content, on open or on save.
  EXPECT_FALSE(skript->protokoll.join(u'\n').contains("Fehler"))
      << skript->protokoll.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Dateien, Bytes, ::testing::ValuesIn(kBytefaelle), test::NachName());

TEST_F(Dateien, OpeningTheTextTheFieldHoldsTouchesNothing) {
  TProgrammfenster& p = *Programmfenster;
  QByteArray datei;
  std::string text;
  // 300 lines, written with LF in the file and with CR LF in the field, so both hold the same
  // text.
  for (int i = 0; i < 300; ++i) {
    datei += "Zeile " + QByteArray::number(i) + "\n";
    text += "Zeile " + std::to_string(i) + "\r\n";
  }
  const QString pfad = Datei("gleich.txt", datei);
  p.TextFeld->ErsetzeGanzenText(text);
  p.TextFeld->SetSelektion(500, 20);
  QScrollBar* leiste = p.TextFeld->verticalScrollBar();
  // The view is scrolled halfway and has a selection at 500, so a reload would show as a changed
  // position.
  leiste->setValue(leiste->maximum() / 2);
  const int stand = leiste->value();
  ASSERT_GT(stand, 0);
  skript->bestaetigung.push_back(false);
  skript->oeffnen.push_back(test::Bestaetigen(pfad));
  p.Oeffnen->trigger();
  // The name is still taken over, while the selection and scroll position stay as they were.
  EXPECT_EQ(p.DialogOeffnen.FileName, pfad);
  EXPECT_EQ(p.TextFeld->SelStart(), 500);
  EXPECT_EQ(p.TextFeld->SelLength(), 20);
  EXPECT_EQ(leiste->value(), stand);
}

// A small tmpfs of its own, for failures only a real file system gives.
class Einhaengung {
 public:
  // Creates the folder and mounts a tmpfs with the given options; without the right to mount,
  // Eingehaengt() is false and the destructor does nothing.
  Einhaengung(const QString& pfad, const char* optionen) : pfad_(QFile::encodeName(pfad)) {
    QDir().mkpath(pfad);
    eingehaengt_ = ::mount("tmpfs", pfad_.constData(), "tmpfs", 0, optionen) == 0;
  }
  ~Einhaengung() {
    // MNT_DETACH unmounts lazily, so a file still open does not block the unmount.
    if (eingehaengt_) ::umount2(pfad_.constData(), MNT_DETACH);
  }
  bool Eingehaengt() const { return eingehaengt_; }
  bool NurLesen() {
    // Remounts the same tmpfs read-only in place; its files stay.
    return ::mount(nullptr, pfad_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  QByteArray pfad_;
  bool eingehaengt_ = false;
};

TEST_F(Dateien, AFullOrReadOnlyDiskFailsTheSaveAndTheFileStaysWhole) {
  // 64 KiB of room: the old file of 8008 bytes fits, and 4096 lines of 64 bytes, 262144 bytes in
  // all, do not.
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
  // The write runs out of space, and the only logged message is the stream write error.
  EXPECT_EQ(skript->protokoll, QStringList{"Fehler: Stream-Schreibfehler."});
  // The old content survives whole, and no temporary or partial file is left beside it.
  EXPECT_EQ(Inhalt(pfad), vorher);
  EXPECT_EQ(QDir(ordner.filePath("platte")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"alt.txt"});

  skript->protokoll.clear();
  // Once the file system is read-only, even a short save fails when it creates the file, and the
  // open name is kept.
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
