/*
 * Tests the program's window shell through the ProgrammTest fixture: window captions, frame sizes
 * and start visibility, first and remembered window positions, the text field's fixed place and
 * scroll policy, the menu captions with German shortcuts, blocking windows, error reporting,
 * closing the main window and opening a file named on the command line. Tables of cases
 * (kAchtFenster, kMeldungen, kStartdateien) feed the parameterized suites, and each PrintTo prints
 * only a case's name. Shown messages are checked through skript->protokoll, which Jetzt empties
 * after each snapshot so that later checks see only new lines.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <fstream>

#include "Ausfuehren.h"
#include "Fehler.h"
#include "Fenster.h"
#include "Hauptfenster.h"
#include "Hilfefenster.h"
#include "Hinweisfenster.h"
#include "Infoform.h"
#include "Programm.h"
#include "Speicherfenster.h"
#include "Zeilenzaehler.h"

namespace umlautix {
namespace {

using test::ProgrammTest;

class Shell : public ProgrammTest {};

// One row per window; form is a function so that the global window pointer is read when the test
// runs, not when the static table is initialized.
struct Fensterfall {
  const char* name;
  TForm* (*form)();
  const char* caption;
  // Expected size of the frame geometry, so it includes the window frame and not just the client
  // area.
  QSize aussen;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const Fensterfall& f, std::ostream* os) { *os << f.name; }

const Fensterfall kAchtFenster[] = {
    {"Programmfenster", [] { return static_cast<TForm*>(Programmfenster); }, "Umlautix",
     {870, 640}},
    {"Hinweis", [] { return static_cast<TForm*>(Hinweis); }, "Warnung!", {230, 179}},
    {"Hinweis2", [] { return static_cast<TForm*>(Hinweis2); }, "Warnung!", {230, 179}},
    {"ZeilenFenster", [] { return static_cast<TForm*>(ZeilenFenster); }, "Zeilenzähler",
     {191, 121}},
    {"Infofenster", [] { return static_cast<TForm*>(Infofenster); }, "Über Umlautix",
     {376, 315}},
    {"FormHilfe", [] { return static_cast<TForm*>(FormHilfe); }, "Umlautix-Hilfe", {410, 715}},
    {"FormSpeichern", [] { return static_cast<TForm*>(FormSpeichern); },
     "Änderungen speichern?", {268, 109}},
    {"FormSpeichern2", [] { return static_cast<TForm*>(FormSpeichern2); },
     "Änderungen speichern?", {293, 116}},
};

class AchtFenster : public Shell, public ::testing::WithParamInterface<Fensterfall> {};

TEST_P(AchtFenster, HaveTheirCaptionsAndSizesAndOnlyTheMainWindowIsShown) {
  const Fensterfall& f = GetParam();
  TForm* form = f.form();
  EXPECT_EQ(form->windowTitle(), QString::fromUtf8(f.caption));
  // Before Show, the main window is the only one already visible.
  EXPECT_EQ(form->isVisible(), form == Programmfenster);
  form->Show();
  Ereignisse();
  // The frame size is compared only after Ereignisse() has run following Show.
  EXPECT_EQ(form->frameGeometry().size(), f.aussen);
}

// test::NachName() is passed as the name generator, so each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Shell, AchtFenster, ::testing::ValuesIn(kAchtFenster), test::NachName());

TEST_F(Shell, TheFirstWindowIsTheMainWindowAndTheHelpWindowHasAFixedSize) {
  EXPECT_EQ(TForm::Hauptfenster(), Programmfenster);
  EXPECT_EQ(FormHilfe->minimumSize(), FormHilfe->maximumSize());
}

TEST_F(Shell, WindowsAppearAtTheirFirstPlacesAndLaterWhereTheyWere) {
  const QRect schirm = QGuiApplication::primaryScreen()->geometry();
  // Centre of the primary screen for a frame of size s, clamped at 0; e.g. on 1920x1080 a 870x640
  // frame starts at (525, 220), and a frame wider than the screen starts at x 0.
  const auto mitte = [&](QSize s) {
    return QPoint(std::max(0, (schirm.width() - s.width()) / 2),
                  std::max(0, (schirm.height() - s.height()) / 2));
  };
  EXPECT_EQ(Programmfenster->frameGeometry().topLeft(), mitte({870, 640}));

  BlockierendesFensterOeffnen(*Hinweis);
  EXPECT_EQ(Hinweis->frameGeometry().topLeft(), mitte({230, 179}));
  // Moving the warning and opening it again must keep (10, 20), not centre it anew.
  Hinweis->move(10, 20);
  ZumHauptfensterZurueck(*Hinweis);
  BlockierendesFensterOeffnen(*Hinweis);
  EXPECT_EQ(Hinweis->pos(), QPoint(10, 20));
  ZumHauptfensterZurueck(*Hinweis);

  Programmfenster->move(100, 50);
  BlockierendesFensterOeffnen(*FormSpeichern);
  const QRect haupt = Programmfenster->frameGeometry();
  // FormSpeichern is centred on the main window's frame, not the screen: a frame at (100, 50) of
  // 870x640 gives (100 + 301, 50 + 265) = (401, 315), with integer division dropping the half
  // pixel.
  EXPECT_EQ(FormSpeichern->pos(), QPoint(haupt.left() + (haupt.width() - 268) / 2,
                                         haupt.top() + (haupt.height() - 109) / 2));
  ZumHauptfensterZurueck(*FormSpeichern);

  FormHilfe->Show();
  // The help window's first place is fixed, independent of the main window.
  EXPECT_EQ(FormHilfe->pos(), QPoint(152, 191));
}

TEST_F(Shell, TheTextFieldStartsEmptyWithFocusAndStaysAtItsPlace) {
  EXPECT_EQ(Programmfenster->TextFeld->GanzerText(), "");
  EXPECT_TRUE(Programmfenster->TextFeld->hasFocus());
  EXPECT_EQ(Programmfenster->TextFeld->geometry(), QRect(8, 8, 841, 569));
  Programmfenster->resize(1200, 900);
  Programmfenster->showMaximized();
  Ereignisse();
  // The field keeps its rectangle after resizing and maximizing, so it does not follow the window
  // size.
  EXPECT_EQ(Programmfenster->TextFeld->geometry(), QRect(8, 8, 841, 569));
  EXPECT_TRUE(Programmfenster->TextFeld->lineWrapMode() == QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(Programmfenster->TextFeld->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(Programmfenster->TextFeld->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(Shell, TheMenuHasEveryItemWithCaptionAndGermanShortcut) {
  const QList<QAction*> menus = Programmfenster->menuBar()->actions();
  QStringList captions;
  // Flattens the menu bar: each menu caption, then its items as text, a tab and the shortcut, with
  // "-" for separators; items without a shortcut end in a bare tab.
  for (QAction* menu : menus) {
    captions << menu->text();
    for (QAction* item : menu->menu()->actions())
      captions << (item->isSeparator() ? QStringLiteral("-")
                                       : item->text() + u'\t' +
                                             item->shortcut().toString(QKeySequence::NativeText));
  }
  // "&&" is Qt's escape for a literal ampersand in action text; "Strg" comes from NativeText, so
  // the German key names must be in effect.
  const QStringList erwartet = {
      "&Datei", "&Neu\t", "&Öffnen\tStrg+O", "&Speichern\tStrg+S", "Speichern unter\t", "-",
      "Zeilen zählen\t", "-", "&Beenden\tStrg+Q",
      "&Bearbeiten", "&Kopieren\tStrg+C", "&Ausschneiden\tStrg+X", "&Einfügen\tStrg+V",
      "&Löschen\tStrg+D", "Alles &markieren\tStrg+A", "-", "&Drucken\tStrg+P",
      "&Text", "&Linksbündig\tStrg+L", "&Rechtsbündig\tStrg+R", "&Zentriert\tStrg+E", "-",
      "&Schriftart\t",
      "&Internationalisierung", "&&, ä, ö, ü, ß, <, >, \" umwandeln\t",
      "&&, ä, ö, ü, ß umwandeln\t", "&&, ä, ö, ü, ß, <, >, \" in Selektion umwandeln\t",
      "&&, ä, ö, ü, ß in Selektion umwandeln\t", "Rückwärts umwandeln\t",
      "Selektion rückwärts umwandeln\t",
      "&Hilfe", "&Hilfe\t", "Ü&ber...\t"};
  EXPECT_EQ(captions, erwartet);
}

TEST_F(Shell, QtsOwnButtonsSpeakGerman) {
  // Checks that Qt's own standard buttons are translated, not just the program's texts.
  QMessageBox box(QMessageBox::Question, "Bestätigung", "?", QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
  EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
}

TEST_F(Shell, ABlockingWindowDisablesTheMainWindowAndItsShortcuts) {
  int aufrufe = 0;
  Programmfenster->Markieren->OnClick = [&] { ++aufrufe; };
  Programmfenster->TextFeld->setFocus();
  // Ctrl+A on the focused field reaches Markieren through its shortcut, giving the count 1 that
  // later steps compare with.
  QTest::keyClick(Programmfenster->TextFeld, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(aufrufe, 1);

  BlockierendesFensterOeffnen(*ZeilenFenster);
  EXPECT_TRUE(ZeilenFenster->isVisible());
  EXPECT_FALSE(Programmfenster->isEnabled());
  Programmfenster->Markieren->trigger();
  QTest::keyClick(ZeilenFenster, Qt::Key_A, Qt::ControlModifier);
  // Neither a direct trigger nor the shortcut on the blocking window may run the handler while the
  // main window is disabled, so the count stays 1.
  EXPECT_EQ(aufrufe, 1);

  ZumHauptfensterZurueck(*ZeilenFenster);
  EXPECT_FALSE(ZeilenFenster->isVisible());
  EXPECT_TRUE(Programmfenster->isEnabled());
  EXPECT_TRUE(Programmfenster->isVisible());
}

class Blockierend : public Shell, public ::testing::WithParamInterface<Fensterfall> {};

TEST_P(Blockierend, ClosingTheWindowThroughItsFrameGivesTheMainWindowBack) {
  TForm* fenster = GetParam().form();
  BlockierendesFensterOeffnen(*fenster);
  // Asserted because the rest of the test means nothing if the main window was not disabled.
  ASSERT_FALSE(Programmfenster->isEnabled());
  // Kept in front of the main window by the window manager.
  EXPECT_EQ(fenster->windowHandle()->transientParent(), Programmfenster->windowHandle());
  fenster->close();  // what the frame's close button does
  EXPECT_FALSE(fenster->isVisible());
  EXPECT_TRUE(Programmfenster->isEnabled());
  EXPECT_TRUE(Programmfenster->isVisible());
}

// Every window but the main window and the help window blocks.
INSTANTIATE_TEST_SUITE_P(Shell, Blockierend,
                         ::testing::Values(kAchtFenster[1], kAchtFenster[2], kAchtFenster[3],
                                           kAchtFenster[4], kAchtFenster[6], kAchtFenster[7]),
                         test::NachName());

// The help window does not block: Ctrl+S pressed while it is the active window still runs the main
// menu's Speichern handler.
TEST_F(Shell, MenuShortcutsActFromTheHelpWindow) {
  int aufrufe = 0;
  Programmfenster->Speichern->OnClick = [&] { ++aufrufe; };
  FormHilfe->Show();
  QApplication::setActiveWindow(FormHilfe);
  Ereignisse();
  QTest::keyClick(FormHilfe, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(aufrufe, 1);
  EXPECT_TRUE(Programmfenster->isEnabled());
}

TEST_F(Shell, APlatformErrorEndsTheHandlerAndIsShownInTheErrorBox) {
  bool weiter = false;
  Programmfenster->Neu->OnClick = [&] {
    throw PlattformFehler(QStringLiteral("Datei /tmp/x kann nicht geöffnet werden. Keine Berechtigung"));
    // Only reached if the throw did not leave the handler, which the test rules out.
    weiter = true;
  };
  Programmfenster->Neu->trigger();
  EXPECT_FALSE(weiter);
  // The recorded message gets the "Fehler: " prefix and a final point, since the text ends in a
  // letter.
  EXPECT_EQ(skript->protokoll,
            QStringList{"Fehler: Datei /tmp/x kann nicht geöffnet werden. Keine Berechtigung."});
}

struct Meldungsfall {
  const char* name;
  const char* meldung;
  const char* angezeigt;
};

void PrintTo(const Meldungsfall& f, std::ostream* os) { *os << f.name; }

// A point is added only when the last character codes above '.': letters, digits and 'ü' get one;
// ')', '!' and '.' itself code at or below it and get none; an empty message stays empty.
const Meldungsfall kMeldungen[] = {
    {"Wort", "Stream-Schreibfehler", "Stream-Schreibfehler."},
    {"Ziffer", "Fehler 42", "Fehler 42."},
    {"Klammer", "Text (klein)", "Text (klein)"},
    {"Ausrufezeichen", "Achtung!", "Achtung!"},
    {"Punkt", "Ende.", "Ende."},
    {"Umlaut", "Größe ü", "Größe ü."},
    {"Leer", "", ""},
};

// Plain gtest fixture without the program windows, since FehlerboxText is checked as a text
// function alone.
class Fehlerbox : public ::testing::TestWithParam<Meldungsfall> {};

TEST_P(Fehlerbox, AddsAPointOnlyAfterCharactersAboveThePoint) {
  EXPECT_EQ(FehlerboxText(QString::fromUtf8(GetParam().meldung)),
            QString::fromUtf8(GetParam().angezeigt));
}

INSTANTIATE_TEST_SUITE_P(Shell, Fehlerbox, ::testing::ValuesIn(kMeldungen), test::NachName());

TEST_F(Shell, ClosingTheMainWindowRunsTheCloseQueryAndEndsTheLoop) {
  int abfragen = 0;
  Programmfenster->OnCloseQuery = [&](bool& CanClose) {
    ++abfragen;
    CanClose = true;
  };
  bool beendet = false;
  // Close is posted for when exec is running; the 2000 ms timer exits with 1, so a loop the close
  // does not end fails the test instead of hanging it.
  QTimer::singleShot(0, [] { Programmfenster->Close(); });
  QTimer::singleShot(2000, [&] { QCoreApplication::exit(1); });
  // Only an exit code of 0 counts as the loop having been ended by the close.
  beendet = QCoreApplication::exec() == 0;
  EXPECT_TRUE(beendet);
  EXPECT_EQ(abfragen, 1);
  EXPECT_FALSE(Programmfenster->isVisible());
}

struct Startdatei {
  const char* name;
  const char* argument;  // as the command line gives it, relative to the working folder
  // Whether the file is expected to open; html is whether the document is then expected to count
  // as HTML.
  bool oeffnet;
  bool html;
};

void PrintTo(const Startdatei& f, std::ostream* os) { *os << f.name; }

// "@" becomes the temporary folder's path, giving a full path; the non-UTF-8 name exists on disk
// yet is expected not to open; "." is a folder.
const Startdatei kStartdateien[] = {
    {"windows1252", "brief.txt", true, false},
    {"html", "seite.html", true, true},
    {"voller_pfad", "@/brief.txt", true, false},
    {"fehlt", "fehlt.txt", false, false},
    {"kein_utf8", "gr\xF6\xDF" "e.txt", false, false},
    {"ordner", ".", false, false},
};

class StartMitDatei : public Shell, public ::testing::WithParamInterface<Startdatei> {
 protected:
  void SetUp() override {
    Shell::SetUp();
    ASSERT_TRUE(ordner.isValid());
    ASSERT_TRUE(QDir::setCurrent(ordner.path()));
    // All three files get the same bytes with a CRLF line break, so cases differ only in their
    // names.
    for (const char* name : {"brief.txt", "seite.html", "gr\xF6\xDF" "e.txt"})
      std::ofstream(ordner.path().toStdString() + "/" + name, std::ios::binary)
          << "Gr\xF6\xDF" "e &amp; F\xFC\xDF" "e\r\nzweite Zeile";
  }
  void TearDown() override {
    // Restores the working folder before ordner is destroyed with the fixture.
    QDir::setCurrent(bisher);
    Shell::TearDown();
  }

  // The file as the command line names it: bytes, decoded as main decodes them.
  QString Argument() const {
    std::string argument = GetParam().argument;
    // Every table argument is non-empty, so argument[0] is always readable.
    if (argument[0] == '@') argument = ordner.path().toStdString() + argument.substr(1);
    return QFile::decodeName(argument.c_str());
  }

  struct Ergebnis {
    std::string text;
    QString offen;
    QStringList protokoll;
  };
  // Snapshot of text, open file name and messages; clears the messages so the following Oeffnen
  // command is compared only with its own output.
  Ergebnis Jetzt() {
    Ergebnis e{Programmfenster->TextFeld->GanzerText(), Programmfenster->DialogOeffnen.FileName,
               skript->protokoll};
    skript->protokoll.clear();
    return e;
  }

  // Taken at construction, before SetUp changes the working folder.
  const QString bisher = QDir::currentPath();
  QTemporaryDir ordner;
};

// A file named on the command line opens as "Öffnen" opens the same file
// chosen in its dialog: the same text, the same open file name (a full
// path, so that the conversions of an HTML file warn and "Speichern"
// writes there), the same message when it cannot be opened, and then the
// empty document of a normal start.
TEST_P(StartMitDatei, OpensTheFileAsTheOpenCommandDoes) {
  const Startdatei& f = GetParam();
  // Resolved against the temporary folder, which SetUp made current.
  const QString pfad = QFileInfo(Argument()).absoluteFilePath();
  StartdateiOeffnen(Argument());
  EXPECT_TRUE(Programmfenster->TextFeld->GanzerText().empty()) << "opened before the event loop ran";
  Ereignisse();
  const Ergebnis start = Jetzt();

  EXPECT_EQ(start.offen, f.oeffnet ? pfad : QString());
  EXPECT_EQ(start.text.empty(), !f.oeffnet);
  // A file that cannot be opened leaves exactly one message.
  EXPECT_EQ(start.protokoll.size(), f.oeffnet ? 0 : 1) << start.protokoll.join("; ").toStdString();
  EXPECT_EQ(Programmfenster->Dokument.IstHtml(), f.html);
  EXPECT_TRUE(Programmfenster->isEnabled());

  // Discards the document so Oeffnen starts from the same empty state as the start.
  Programmfenster->Dokument.Verwerfen();
  // Queues the dialog's answer choosing the same full path the start used.
  skript->oeffnen.push_back(test::Bestaetigen(pfad));
  Programmfenster->Oeffnen->trigger();
  Ergebnis befehl = Jetzt();
  befehl.protokoll.removeFirst();  // the open dialog itself
  EXPECT_EQ(start.text, befehl.text);
  EXPECT_EQ(start.offen, befehl.offen);
  EXPECT_EQ(start.protokoll, befehl.protokoll);
}

INSTANTIATE_TEST_SUITE_P(Shell, StartMitDatei, ::testing::ValuesIn(kStartdateien),
                         test::NachName());

}  // namespace
}  // namespace umlautix
