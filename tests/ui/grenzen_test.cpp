/*
 * Tests the program at its limits: memory running out inside a command, the text field's capacity,
 * file names whose bytes are not UTF-8, device files and the wait cursor. Zustand captures the
 * text, the selection and both dialog file names, so a test can check that a failed command
 * changed none of them. The memory tests run in a death-test child under a lowered RLIMIT_AS and
 * report through exit code and stderr. The capacity and cursor tests are driven by tables of
 * cases. Most tests trigger menu actions with scripted dialog answers and read error messages from
 * skript->protokoll.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <thread>

#include "Dialoge.h"
#include "Hauptfenster.h"
#include "Hinweisfenster.h"
#include "Interaktion.h"
#include "Programm.h"
#include "Wartecursor.h"

#include "../sanitizer.h"

namespace umlautix {
namespace {

using test::Bestaetigen;

// The exact texts of the two error boxes, compared word for word with the protocol.
const QString kKapazitaet = QStringLiteral("Fehler: Text überschreitet Memo-Kapazität.");
const QString kSpeicher = QStringLiteral("Fehler: Nicht genügend Arbeitsspeicher für diesen Befehl.");

// What a failed command must leave as it was.
struct Zustand {
  std::string text;
  // Anchor and position are taken from the text cursor, so the direction of a selection counts as
  // well as its range.
  int anker, position;
  QString oeffnen, speichern;
  bool operator==(const Zustand& b) const {
    return text == b.text && anker == b.anker && position == b.position &&
           oeffnen == b.oeffnen && speichern == b.speichern;
  }
};

// gtest prints a Zustand on failure; only the size and the first 40 bytes are shown, because the
// text can be megabytes long.
void PrintTo(const Zustand& z, std::ostream* os) {
  *os << z.text.size() << " bytes beginning \"" << z.text.substr(0, 40) << "\", selection "
      << z.anker << ".." << z.position << ", names \"" << z.oeffnen.toStdString() << "\" \""
      << z.speichern.toStdString() << "\"";
}

Zustand JetzigerZustand() {
  const TMemo& feld = *Programmfenster->TextFeld;
  return {feld.GanzerText(), feld.textCursor().anchor(), feld.textCursor().position(),
          Programmfenster->DialogOeffnen.FileName, Programmfenster->DialogSchliessen.FileName};
}

// The override cursor's shape now; -1 when none is set.
int Cursorform() {
  // With stacked override cursors, QGuiApplication returns the topmost one.
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor ? static_cast<int>(cursor->shape()) : -1;
}

class Grenzen : public test::ProgrammTest {
 public:
  static TMemo& Feld() { return *Programmfenster->TextFeld; }
  QString Pfad(const char* name) const { return ordner.filePath(QString::fromUtf8(name)); }
  // An ASSERT inside this helper only returns from the helper, and the calling test goes on after
  // a failure.
  void Datei(const char* name, const QByteArray& inhalt) const {
    QFile datei(Pfad(name));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    ASSERT_EQ(datei.write(inhalt), inhalt.size());
  }

 protected:
  // filter matches entries that contain "Fehler: " anywhere, not only at the start.
  QStringList Fehler() { return skript->protokoll.filter(QStringLiteral("Fehler: ")); }

  QTemporaryDir ordner;
};

// ---------------------------------------------------------------------------
// Memory running out inside a command

enum class Speicherbefehl { Oeffnen, GanzerText, Selektion, Einfuegen };

struct SpeicherFall {
  const char* name;
  Speicherbefehl befehl;
};

void PrintTo(const SpeicherFall& fall, std::ostream* os) { *os << fall.name; }

class Speicher : public Grenzen, public ::testing::WithParamInterface<SpeicherFall> {};

// VmSize is given in kB, so "VmSize:   123456 kB" gives 123456 * 1024 bytes; stoull skips the
// leading blanks and stops at " kB". If the line is missing, the result is 0.
std::size_t Adressraum() {
  std::ifstream status("/proc/self/status");
  std::string zeile;
  while (std::getline(status, zeile))
    if (zeile.rfind("VmSize:", 0) == 0) return std::stoull(zeile.substr(7)) * 1024;
  return 0;
}

// Only the soft limit changes; keeping the hard limit lets a later call raise the soft limit back
// to its old value.
void SetzeGrenze(rlim_t grenze) {
  rlimit r{};
  getrlimit(RLIMIT_AS, &r);
  r.rlim_cur = grenze;
  setrlimit(RLIMIT_AS, &r);
}

// Flushes first so the message reaches stderr, then ends the child at once with _Exit, without
// destructors or atexit handlers; 0 means success and 1 means failure.
[[noreturn]] void KindEnde(const std::string& fehler) {
  if (!fehler.empty()) std::fprintf(stderr, "%s\n", fehler.c_str());
  std::fflush(nullptr);
  std::_Exit(fehler.empty() ? 0 : 1);
}

// Runs in the child: fills the program, lets it have only a little more
// address space than it holds, and runs the command, which needs far more.
void UnterSpeichergrenze(Speicherbefehl befehl, const QString& ordner) {
  // 4 MiB of lines that every conversion makes several times longer.
  const std::string zeile = "K\xE4se und Gr\xFC\xDF" "e aus K\xF6ln & D\xFCsseldorf\r\n";
  std::string text;
  while (text.size() < (std::size_t{4} << 20)) text += zeile;
  TMemo& feld = *Programmfenster->TextFeld;
  feld.ErsetzeGanzenText(text);
  // The selection starts at byte 4 and is 2 MiB long, so the selection conversion also has a large
  // amount to work on.
  feld.SetSelektion(4, std::size_t{2} << 20);
  // Both names are set so the check after the failure can also show that the command left them
  // alone.
  Programmfenster->DialogOeffnen.FileName = ordner + QStringLiteral("/o.txt");
  Programmfenster->DialogSchliessen.FileName = ordner + QStringLiteral("/s.txt");
  const Zustand vorher = JetzigerZustand();

  // The child keeps using the scripted interaction installed by the fixture; dynamic_cast throws
  // std::bad_cast if another interaction is active.
  test::SkriptInteraktion& skript = dynamic_cast<test::SkriptInteraktion&>(AktuelleInteraktion());
  TMenuItem* menu = nullptr;
  switch (befehl) {
    case Speicherbefehl::Oeffnen: {
      // Sparse: it takes no room on the disk, but reading it needs 200 MiB.
      QFile gross(ordner + QStringLiteral("/gross.txt"));
      // Resizing the new empty file to 200 MiB (209715200 bytes) creates it sparse.
      if (!gross.open(QIODevice::WriteOnly) || !gross.resize(qint64{200} << 20))
        KindEnde("cannot create the large file");
      // The command consumes a false for its confirmation and the open dialog's answer naming the
      // large file.
      skript.bestaetigung.push_back(false);
      skript.oeffnen.push_back(Bestaetigen(gross.fileName()));
      menu = Programmfenster->Oeffnen;
      break;
    }
    case Speicherbefehl::GanzerText: menu = Programmfenster->HinOhneKlammer; break;
    case Speicherbefehl::Selektion: menu = Programmfenster->HinSelektOhne; break;
    case Speicherbefehl::Einfuegen:
      // Not Windows-1252, so taking it in needs a copy of all of it.
      QApplication::clipboard()->setText(QString(qsizetype{4} << 20, QChar(0x2192)));
      menu = Programmfenster->Einfuegen;
      break;
  }

  rlimit alt{};
  getrlimit(RLIMIT_AS, &alt);
  // The limit is what the process maps now plus 4 MiB; for example, 300 MiB in use allows 304 MiB,
  // far too little for a conversion that grows 4 MiB of text several times over.
  const rlim_t eng = Adressraum() + (std::size_t{4} << 20);
  SetzeGrenze(eng);
  menu->trigger();
  // The old limit returns before any check, so the checks and KindEnde do not run under the tight
  // limit.
  SetzeGrenze(alt.rlim_cur);

  // Exactly one error may appear, and it must be the memory message.
  if (skript.protokoll.filter(QStringLiteral("Fehler: ")) != QStringList{kSpeicher})
    KindEnde("error box: " + skript.protokoll.join(u'|').toStdString());
  if (!(JetzigerZustand() == vorher)) KindEnde("the document or its names changed");

  // The program goes on, under the same limit, with a command that fits.
  feld.SetSelektion(0, 4);
  SetzeGrenze(eng);
  Programmfenster->HinSelektOhne->trigger();
  SetzeGrenze(alt.rlim_cur);
  if (feld.EineZeile(0).rfind("K&auml;se und", 0) != 0)
    KindEnde("a later command did not work: " + feld.EineZeile(0));
  // Reaching this point means every check passed.
  KindEnde("");
}

TEST_P(Speicher, CommandFailsCleanlyAndTheProgramGoesOn) {
#ifdef UMLAUTIX_UNTER_SANITIZER
  GTEST_SKIP() << "no address-space limit under the sanitizers";
#endif
  // The threadsafe style starts the child by re-running the test binary up to this test, instead
  // of forking the running process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(UnterSpeichergrenze(GetParam().befehl, ordner.path()),
              ::testing::ExitedWithCode(0), "");
}

// Each case's name becomes its test name.
const SpeicherFall kSpeicherFaelle[] = {
    {"Open", Speicherbefehl::Oeffnen},
    {"ConvertWholeText", Speicherbefehl::GanzerText},
    {"ConvertSelection", Speicherbefehl::Selektion},
    {"Paste", Speicherbefehl::Einfuegen},
};

INSTANTIATE_TEST_SUITE_P(Befehle, Speicher, ::testing::ValuesIn(kSpeicherFaelle),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The field's capacity

// WarnungJa: the markup conversion of an HTML document, "&Ja" in its warning.
enum class Eingabe { GanzerText, Selektion, Einfuegen, Taste, Eingabetaste, WarnungJa };

// Each case gives a field text and selection, a capacity counted in characters with CRLF counting
// two, the action to run, the clipboard text for a paste and the expected text afterwards.
struct KapazitaetsFall {
  const char* name;
  const char* text;  // Windows-1252
  int selStart, selLaenge;
  std::size_t maxLength;
  Eingabe eingabe;
  const char* ablage;   // the clipboard's text for a paste
  const char* nachher;  // nullptr: refused with the capacity error
};

void PrintTo(const KapazitaetsFall& fall, std::ostream* os) { *os << fall.name; }

class Kapazitaet : public Grenzen, public ::testing::WithParamInterface<KapazitaetsFall> {};

TEST_P(Kapazitaet, NothingGrowsBeyondIt) {
  const KapazitaetsFall& fall = GetParam();
  Feld().SetMaxLength(fall.maxLength);
  Feld().ErsetzeGanzenText(fall.text);
  Feld().SetSelektion(fall.selStart, fall.selLaenge);
  QApplication::clipboard()->setText(QString::fromUtf8(fall.ablage));
  // An .html name makes the conversion with brackets show its warning, whose Ja button the case
  // then clicks.
  if (fall.eingabe == Eingabe::WarnungJa) Programmfenster->DialogOeffnen.FileName = Pfad("seite.html");
  const Zustand vorher = JetzigerZustand();

  switch (fall.eingabe) {
    case Eingabe::GanzerText: Programmfenster->HinOhneKlammer->trigger(); break;
    case Eingabe::Selektion: Programmfenster->HinSelektOhne->trigger(); break;
    case Eingabe::Einfuegen: Programmfenster->Einfuegen->trigger(); break;
    case Eingabe::Taste: QTest::keyClick(&Feld(), Qt::Key_X); break;
    case Eingabe::Eingabetaste: QTest::keyClick(&Feld(), Qt::Key_Return); break;
    case Eingabe::WarnungJa:
      Programmfenster->HinMitKlammer->trigger();
      // Without the warning there is no Ja to click, so the case ends here.
      ASSERT_TRUE(Hinweis->isVisible());
      QTest::mouseClick(Hinweis->Ja, Qt::LeftButton);
      break;
  }

  // A case with a result must finish without any protocol entry; a refused case must leave the
  // whole state unchanged.
  if (fall.nachher) {
    EXPECT_EQ(skript->protokoll, QStringList{});
    EXPECT_EQ(Feld().GanzerText(), fall.nachher);
  } else {
    EXPECT_EQ(skript->protokoll, QStringList{kKapazitaet});
    EXPECT_EQ(JetzigerZustand(), vorher);
  }
  // In every case the text stays within the capacity.
  EXPECT_LE(static_cast<std::size_t>(Feld().TextLaenge()), fall.maxLength);
  // A refusal after a warning's "&Ja" too leaves the main window usable.
  EXPECT_FALSE(Hinweis->isVisible());
  EXPECT_TRUE(Programmfenster->isEnabled());
}

using E = Eingabe;
// Worked lengths: "ää" becomes "&auml;&auml;", 12 characters, so 11 is refused and 12 fits.
// "x&auml;x" is 8. Pasting "d\ne" after "abc" gives "abcd\r\ne", 7, because LF becomes CRLF. Enter
// adds two. "&lt;&auml;&gt;" is 14.
const KapazitaetsFall kKapazitaetsFaelle[] = {
    {"WholeTextConversionOneTooLong", "\xE4\xE4", 0, 0, 11, E::GanzerText, "", nullptr},
    {"WholeTextConversionExactlyFull", "\xE4\xE4", 0, 0, 12, E::GanzerText, "", "&auml;&auml;"},
    {"SelectionConversionOneTooLong", "x\xE4x", 1, 1, 7, E::Selektion, "", nullptr},
    {"SelectionConversionExactlyFull", "x\xE4x", 1, 1, 8, E::Selektion, "", "x&auml;x"},
    {"PasteOneTooLongLineBreakCountsTwo", "abc", 3, 0, 6, E::Einfuegen, "d\ne", nullptr},
    {"PasteExactlyFull", "abc", 3, 0, 7, E::Einfuegen, "d\ne", "abcd\r\ne"},
    {"PasteOverTheSelectionTakesItsRoom", "abc", 0, 3, 4, E::Einfuegen, "d\ne", "d\r\ne"},
    {"TypingIntoAFullField", "abc", 3, 0, 3, E::Taste, "", nullptr},
    {"TypingOverTheSelectionOfAFullField", "abc", 1, 1, 3, E::Taste, "", "axc"},
    {"EnterWithOneCharacterLeft", "abc", 3, 0, 4, E::Eingabetaste, "", nullptr},
    {"EnterWithTwoCharactersLeft", "abc", 3, 0, 5, E::Eingabetaste, "", "abc\r\n"},
    {"HtmlWarningYesOneTooLong", "<\xE4>", 0, 3, 13, E::WarnungJa, "", nullptr},
    {"HtmlWarningYesExactlyFull", "<\xE4>", 0, 3, 14, E::WarnungJa, "", "&lt;&auml;&gt;"},
};

INSTANTIATE_TEST_SUITE_P(Eingaben, Kapazitaet, ::testing::ValuesIn(kKapazitaetsFaelle),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Grenzen, WhatWasSavedOpensAgain) {
  Feld().SetMaxLength(20);
  // Converted, this would be 29 characters.
  Feld().ErsetzeGanzenText("\xE4\xE4\xE4\r\nK\xE4se");
  Programmfenster->HinOhneKlammer->trigger();
  EXPECT_EQ(skript->protokoll, QStringList{kKapazitaet});
  Programmfenster->DialogOeffnen.FileName = Pfad("a.txt");
  Programmfenster->Speichern->trigger();

  // A separate field with the same capacity checks that the saved bytes load back unchanged.
  TMemo anderes;
  anderes.SetMaxLength(20);
  anderes.Laden(Pfad("a.txt"));
  EXPECT_EQ(anderes.GanzerText(), Feld().GanzerText());

  // A text of exactly the capacity, its line breaks counted two each.
  const std::string voll = "0123456789\r\n\r\n012345";
  // 10 + 2 + 2 + 6 = 20, exactly the capacity.
  ASSERT_EQ(voll.size(), 20u);
  Feld().ErsetzeGanzenText(voll);
  Programmfenster->Speichern->trigger();
  anderes.Laden(Pfad("a.txt"));
  EXPECT_EQ(anderes.GanzerText(), voll);
  // The protocol still holds only the earlier refusal, so neither save nor either load added an
  // error.
  EXPECT_EQ(skript->protokoll, QStringList{kKapazitaet});
}

// ---------------------------------------------------------------------------
// File names whose bytes are no UTF-8

std::set<std::string> RoheNamen(const QString& ordner) {
  std::set<std::string> namen;
  DIR* d = ::opendir(QFile::encodeName(ordner).constData());
  if (!d) return namen;
  while (const dirent* eintrag = ::readdir(d)) {
    const std::string name = eintrag->d_name;
    if (name != "." && name != "..") namen.insert(name);
  }
  ::closedir(d);
  return namen;
}

TEST_F(Grenzen, NamesThatAreNoUtf8AreRefusedAndNoOtherFileIsTouched) {
  // The lone byte 0xE4 is not valid UTF-8.
  const std::string roh = "k\xE4se.txt";  // Latin-1, as an old archive holds it
  const QByteArray pfadBytes = QFile::encodeName(ordner.path()) + "/" + roh.c_str();
  {
    std::ofstream datei(pfadBytes.constData(), std::ios::binary);
    datei << "alt";
  }
  // Decoding turns the bad byte into U+FFFD, so this name cannot be encoded back into the bytes on
  // disk.
  const QString name = QFile::decodeName(pfadBytes);
  ASSERT_TRUE(name.contains(QChar::ReplacementCharacter));
  const QString grund = QStringLiteral(
      "Der Name enthält Bytes, die keine Zeichen in UTF-8 sind; bitte benennen Sie die Datei oder "
      "ihren Ordner um.");

  Feld().ErsetzeGanzenText("neu");
  const Zustand vorher = JetzigerZustand();
  skript->bestaetigung.push_back(false);
  skript->oeffnen.push_back(Bestaetigen(name));
  Programmfenster->Oeffnen->trigger();
  // The open message gives the name without quotes, while the create message below quotes it.
  EXPECT_EQ(Fehler(), QStringList{"Fehler: Datei " + name + " kann nicht geöffnet werden. " + grund});
  EXPECT_EQ(JetzigerZustand(), vorher);

  skript->protokoll.clear();
  skript->speichern.push_back(Bestaetigen(name));
  Programmfenster->SpeichernUnter->trigger();
  EXPECT_EQ(Fehler(),
            QStringList{"Fehler: Datei \"" + name + "\" kann nicht erstellt werden. " + grund});
  // A failed Save As leaves DialogOeffnen.FileName empty.
  EXPECT_EQ(Programmfenster->DialogOeffnen.FileName, QString());
  // The directory still holds only the raw file with its old content, so no file with a
  // replacement character was created.
  EXPECT_EQ(RoheNamen(ordner.path()), std::set<std::string>{roh});
  std::ifstream datei(pfadBytes.constData(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(datei), {}), "alt");
}

TEST_F(Grenzen, TheOpenDialogHandsSuchANameOnInsteadOfCallingItMissing) {
  const QByteArray pfadBytes = QFile::encodeName(ordner.path()) + "/k\xE4se.txt";
  {
    std::ofstream datei(pfadBytes.constData(), std::ios::binary);
    datei << "alt";
  }
  const QString name = QFile::decodeName(pfadBytes);
  TOpenDialog dialog;
  dialog.Filter = QStringLiteral("Alle Dateien (*.*)|*.*");
  dialog.FilterIndex = 1;
  dialog.Options = ofPathMustExist | ofFileMustExist;

  // Types the name and confirms; a message box in its way is closed, and
  // the dialog is cancelled when it does not give in.
  int runden = 0;
  QStringList meldungen;
  QTimer takt;
  // Every 20 ms the timer acts on whatever modal widget is active: message boxes are recorded and
  // rejected, and the file dialog is filled in once.
  QObject::connect(&takt, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      meldungen << box->text();
      box->reject();
    } else if (auto* d = qobject_cast<QFileDialog*>(w)) {
      if (++runden == 1) {
        // The name field is found by its object name in Qt's own file dialog.
        d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
        // Queued, so accept runs after this timer slot returns.
        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
      } else if (runden > 50) {
        d->reject();
      }
    }
  });
  takt.start(20);
  // The real interaction shows a real QFileDialog instead of taking scripted answers.
  const bool bestaetigt = EchteInteraktion()->OeffnenDialog(dialog);
  takt.stop();

  EXPECT_TRUE(bestaetigt);
  EXPECT_EQ(dialog.FileName, name);
  // No box, such as one calling the file missing, may have appeared.
  EXPECT_EQ(meldungen, QStringList{});
}

// ---------------------------------------------------------------------------
// Special files

TEST_F(Grenzen, OpeningADeviceSaysWhyAndKeepsTheDocument) {
  Feld().ErsetzeGanzenText("vorher");
  const Zustand vorher = JetzigerZustand();
  skript->bestaetigung.push_back(false);
  skript->oeffnen.push_back(Bestaetigen(QStringLiteral("/dev/zero")));
  Programmfenster->Oeffnen->trigger();
  EXPECT_EQ(Fehler(), QStringList{"Fehler: Datei /dev/zero kann nicht geöffnet werden. Sie ist "
                                  "ein Gerät und keine Textdatei."});
  EXPECT_EQ(JetzigerZustand(), vorher);
}

// ---------------------------------------------------------------------------
// The wait cursor

TEST(Wartecursor, StacksAndIsRestoredWhenTheWorkEndsInAnException) {
  // The test requires that no override cursor is set when it starts.
  ASSERT_EQ(Cursorform(), -1);
  try {
    const Wartecursor aussen;
    EXPECT_EQ(Cursorform(), Qt::WaitCursor);
    { const Wartecursor innen; }
    EXPECT_EQ(Cursorform(), Qt::WaitCursor);
    // Unwinding from the exception runs aussen's destructor, which must remove the cursor.
    throw std::runtime_error("abgebrochen");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Cursorform(), -1);
}

struct CursorFall {
  const char* name;
  // Prepares the document and the script; returns the command.
  std::function<TMenuItem*(Grenzen&, test::SkriptInteraktion&)> vorbereiten;
  bool textAendertSich;  // the cursor is seen while the text is replaced
  bool scheitert;        // the command ends in the error box
};

void PrintTo(const CursorFall& fall, std::ostream* os) { *os << fall.name; }

class Cursor : public Grenzen, public ::testing::WithParamInterface<CursorFall> {};

TEST_P(Cursor, WaitCursorWhileWorkingOnTheWholeDocumentAndNoneAfterwards) {
  const CursorFall& fall = GetParam();
  Feld().ErsetzeGanzenText("K\xE4se\r\nund Brot");
  TMenuItem* befehl = fall.vorbereiten(*this, *skript);
  QList<int> gesehen;
  // contentsChange fires while the text is being replaced, recording the cursor shape at each
  // change.
  QObject::connect(Feld().document(), &QTextDocument::contentsChange, Feld().document(),
                   [&gesehen] { gesehen << Cursorform(); });

  befehl->trigger();

  EXPECT_EQ(Cursorform(), -1);
  // Only cases that replace the text check the cursor during work; failing cases and the line
  // count leave the text as it is.
  if (fall.textAendertSich) {
    ASSERT_FALSE(gesehen.isEmpty());
    EXPECT_EQ(gesehen, QList<int>(gesehen.size(), Qt::WaitCursor));
  }
  EXPECT_EQ(Fehler().size(), fall.scheitert ? 1 : 0) << skript->protokoll.join(u'|').toStdString();
}

const CursorFall kCursorFaelle[] = {
    {"Open",
     [](Grenzen& g, test::SkriptInteraktion& s) {
       g.Datei("a.txt", "neu");
       s.bestaetigung.push_back(false);
       s.oeffnen.push_back(Bestaetigen(g.Pfad("a.txt")));
       return Programmfenster->Oeffnen;
     },
     true, false},
    {"OpenAMissingFile",
     [](Grenzen& g, test::SkriptInteraktion& s) {
       s.bestaetigung.push_back(false);
       s.oeffnen.push_back(Bestaetigen(g.Pfad("fehlt/a.txt")));
       return Programmfenster->Oeffnen;
     },
     false, true},
    {"ConvertWholeText", [](Grenzen&, test::SkriptInteraktion&) { return Programmfenster->HinOhneKlammer; },
     true, false},
    {"ConvertSelection",
     [](Grenzen&, test::SkriptInteraktion&) {
       Programmfenster->TextFeld->AllesMarkieren();
       return Programmfenster->HinSelektOhne;
     },
     true, false},
    {"ConversionBeyondTheCapacity",
     [](Grenzen&, test::SkriptInteraktion&) {
       // "Käse\r\nund Brot" is 14 characters and fits into 16, but its conversion needs 9 + 2 + 8
       // = 19.
       Programmfenster->TextFeld->SetMaxLength(16);
       return Programmfenster->HinOhneKlammer;
     },
     false, true},
    {"CountLines", [](Grenzen&, test::SkriptInteraktion&) { return Programmfenster->Zeilenzaehler; },
     false, false},
};

INSTANTIATE_TEST_SUITE_P(Befehle, Cursor, ::testing::ValuesIn(kCursorFaelle),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Grenzen, WaitCursorWhileTheBytesAreSaved) {
  // A pipe as the target: the save cannot end before the test has read
  // what it writes, so the test looks at the cursor in the middle of it.
  const QByteArray pipe = QFile::encodeName(Pfad("pipe.txt"));
  ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
  // Opening read-write does not block waiting for a writer on Linux, and because this end also
  // writes, read never sees end of file; the loop stops by counting bytes.
  const int leser = ::open(pipe.constData(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(leser, 0);
  // 1 MiB is far more than a pipe buffer holds, so the save blocks until the thread has read.
  const std::string text(std::size_t{1} << 20, 'a');
  Feld().ErsetzeGanzenText(text);
  Programmfenster->DialogOeffnen.FileName = Pfad("pipe.txt");

  // -2 means no data was ever read.
  std::atomic<int> form{-2};
  std::thread lesen([&] {
    std::string puffer(65536, '\0');
    std::size_t gelesen = 0;
    while (gelesen < text.size()) {
      const ssize_t n = ::read(leser, puffer.data(), puffer.size());
      if (n <= 0) break;
      // The shape is sampled at the first chunk, while the save is still writing the rest.
      if (gelesen == 0) form = Cursorform();
      gelesen += static_cast<std::size_t>(n);
    }
  });
  Programmfenster->Speichern->trigger();
  lesen.join();
  ::close(leser);

  EXPECT_EQ(form, Qt::WaitCursor);
  EXPECT_EQ(Cursorform(), -1);
  EXPECT_EQ(skript->protokoll, QStringList{});
}

}  // namespace
}  // namespace umlautix
