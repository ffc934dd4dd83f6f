/*
 * Tests the menu commands that convert between characters and HTML references in the main window's
 * text field. They check the text, caret and selection each command leaves, and when an HTML open
 * file brings up one of the two warning windows instead. They also check what each answer to those
 * windows does, their layout and focus, how they show the file name, and where the field scrolls
 * afterwards. Most tests set the open dialog's file name, prepare the text with TextVorbereiten,
 * trigger a menu action through a member pointer and compare against a table row.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <string>

#include "Hauptfenster.h"
#include "Hinweisfenster.h"
#include "Programm.h"
#include "Schriften.h"

namespace umlautix {
namespace {

using test::ProgrammTest;

// Test texts are written in UTF-8; every character used is the same code
// in Latin-1 and Windows-1252.
std::string W(const char* utf8) { return QString::fromUtf8(utf8).toLatin1().toStdString(); }

// Which warning window a case expects; Keine means none, with the main window left enabled.
enum class Warnung { Keine, Hinweis, Hinweis2 };

// Keine gives nullptr, so callers pass one of the two windows.
TForm* Fenster(Warnung w) {
  switch (w) {
    case Warnung::Hinweis: return Hinweis;
    case Warnung::Hinweis2: return Hinweis2;
    case Warnung::Keine: break;
  }
  return nullptr;
}

using Eintrag = TMenuItem* TProgrammfenster::*;

// Feld is the main window's text field, shared by every suite below.
class Umwandeln : public ProgrammTest {
 protected:
  TMemo* Feld() const { return Programmfenster->TextFeld; }

  // The text as the user left it: its last character typed, so that the
  // field's own undo has something it could take back.
  void TextVorbereiten(const std::string& text, qsizetype selStart, qsizetype selLength) {
    // The text is split into all but its last character and that character, so an empty text would
    // have nothing to type.
    ASSERT_FALSE(text.empty());
    Feld()->ErsetzeGanzenText(text.substr(0, text.size() - 1));
    // Caret at the end, where the typed character goes.
    Feld()->SetSelektion(static_cast<qsizetype>(text.size()) - 1, 0);
    // The byte goes through uchar so that a Latin-1 byte above 127 becomes the same code point
    // instead of a negative char.
    QTest::keyClicks(Feld(), QString(QChar(static_cast<uchar>(text.back()))));
    ASSERT_EQ(Feld()->GanzerText(), text);
    // Without a typed edit, a text unchanged after undo would prove nothing.
    ASSERT_TRUE(Feld()->document()->isUndoAvailable());
    // The selection under test is set last, after typing has moved the caret.
    Feld()->SetSelektion(selStart, selLength);
  }

  // A conversion is not one of the user's edits: undo must give nothing back.
  void UndoGibtNichtsZurueck(const std::string& wie, const std::string& fall) {
    // The text must still be the converted one, so undo neither reverses the conversion nor
    // removes the character typed before it.
    Feld()->undo();
    EXPECT_EQ(Feld()->GanzerText(), wie) << fall << ": undo";
  }

  // Returns from any warning still open, so a case that warned leaves the main window usable.
  void FensterSchliessen() {
    for (TForm* f : {static_cast<TForm*>(Hinweis), static_cast<TForm*>(Hinweis2)})
      if (f->isVisible()) ZumHauptfensterZurueck(*f);
  }
};

// The document used across the grid: a tag with an umlaut, a line break,
// then references.
//   0 '<'  1 'b'  2 '>'  3 'ä'  4 '<'  5 '/'  6 'b'  7 '>'  8 CR  9 LF
//   10 '&' 11 'l' 12 't' 13 ';' 14 'ü' 15 '&' 16 'g' 17 't' 18 ';'
// "Part" selects 2..13, ">ä</b>\r\n&lt;"; "none" is the caret at 5.
const char* const kText = "<b>ä</b>\r\n&lt;ü&gt;";
// With brackets over the whole text, <, >, & and the umlauts all become references: 19 characters
// grow to 49.
const char* const kMitGanz = "&lt;b&gt;&auml;&lt;/b&gt;\r\n&amp;lt;&uuml;&amp;gt;";
// Without brackets the tags stay; only the umlauts and the & are replaced.
const char* const kOhneGanz = "<b>&auml;</b>\r\n&amp;lt;&uuml;&amp;gt;";
// Back-conversion turns the two references into < and >, leaving 13 characters.
const char* const kRueckGanz = "<b>ä</b>\r\n<ü>";
// Only 2..13 is converted: ">ä</b>\r\n&lt;" becomes 30 characters, so the caret ends at 2 + 30 =
// 32, while "<b" and "ü&gt;" keep their form.
const char* const kMitTeil = "<b&gt;&auml;&lt;/b&gt;\r\n&amp;lt;ü&gt;";
// Without brackets the same selection becomes 21 characters, so the caret ends at 2 + 21 = 23.
const char* const kOhneTeil = "<b>&auml;</b>\r\n&amp;lt;ü&gt;";
// Only the "&lt;" inside the selection goes back; the selection shrinks to 9 characters, caret at
// 11, and the "&gt;" after it stays.
const char* const kRueckTeil = "<b>ä</b>\r\n<ü&gt;";

// The rows expect both of these names to count as HTML, whatever their case or separators, and
// kTxt, whose last extension is .txt, not to.
const char* const kHtm = "C:\\Web\\INDEX.HTM";
const char* const kHtml = "/home/anna/seite.Html";
const char* const kTxt = "seite.html.txt";

// One grid row: the menu entry as a member pointer, the open file name ("" for none), the text and
// selection before, and the text, selection and warning expected after.
struct Befehlsfall {
  const char* name;
  Eintrag eintrag;
  const char* datei;
  const char* text;
  qsizetype selStart, selLength;
  const char* ergebnis;
  qsizetype nachStart, nachLength;
  Warnung warnung;
};

void PrintTo(const Befehlsfall& f, std::ostream* os) { *os << f.name; }

using P = TProgrammfenster;
// Short names keep each table row on one line.
constexpr Warnung K = Warnung::Keine, H = Warnung::Hinweis, H2 = Warnung::Hinweis2;

// Whole-text commands leave the caret at 0 when they convert; selection commands leave it after
// the converted part and change nothing on an empty selection. On plain text HinMitKlammer is the
// one command expected to leave everything selected, 0..10.
const Befehlsfall kBefehlsfaelle[] = {
    // No HTML document: every command converts at once.
    {"HinMitKlammer, none", &P::HinMitKlammer, "", kText, 5, 0, kMitGanz, 0, 0, K},
    {"HinMitKlammer, part", &P::HinMitKlammer, kTxt, kText, 2, 12, kMitGanz, 0, 0, K},
    {"HinOhneKlammer, none", &P::HinOhneKlammer, "", kText, 5, 0, kOhneGanz, 0, 0, K},
    {"HinOhneKlammer, part", &P::HinOhneKlammer, kTxt, kText, 2, 12, kOhneGanz, 0, 0, K},
    {"HinSelektMit, none", &P::HinSelektMit, "", kText, 5, 0, kText, 5, 0, K},
    {"HinSelektMit, part", &P::HinSelektMit, kTxt, kText, 2, 12, kMitTeil, 32, 0, K},
    {"HinSelektOhne, none", &P::HinSelektOhne, "", kText, 5, 0, kText, 5, 0, K},
    {"HinSelektOhne, part", &P::HinSelektOhne, kTxt, kText, 2, 12, kOhneTeil, 23, 0, K},
    {"Rueck, none", &P::Rueck, "", kText, 5, 0, kRueckGanz, 0, 0, K},
    {"Rueck, part", &P::Rueck, kTxt, kText, 2, 12, kRueckGanz, 0, 0, K},
    {"RueckSelekt, none", &P::RueckSelekt, "", kText, 5, 0, kText, 5, 0, K},
    {"RueckSelekt, part", &P::RueckSelekt, kTxt, kText, 2, 12, kRueckTeil, 11, 0, K},
    // HTML document: the four commands that touch markup warn and change
    // nothing; the whole-text ones have selected everything first.
    {"HTML HinMitKlammer, none", &P::HinMitKlammer, kHtm, kText, 5, 0, kText, 0, 19, H},
    {"HTML HinMitKlammer, part", &P::HinMitKlammer, kHtml, kText, 2, 12, kText, 0, 19, H},
    {"HTML HinOhneKlammer, none", &P::HinOhneKlammer, kHtm, kText, 5, 0, kOhneGanz, 0, 0, K},
    {"HTML HinOhneKlammer, part", &P::HinOhneKlammer, kHtml, kText, 2, 12, kOhneGanz, 0, 0, K},
    {"HTML HinSelektMit, none", &P::HinSelektMit, kHtm, kText, 5, 0, kText, 5, 0, H},
    {"HTML HinSelektMit, part", &P::HinSelektMit, kHtml, kText, 2, 12, kText, 2, 12, H},
    {"HTML HinSelektOhne, none", &P::HinSelektOhne, kHtm, kText, 5, 0, kText, 5, 0, K},
    {"HTML HinSelektOhne, part", &P::HinSelektOhne, kHtml, kText, 2, 12, kOhneTeil, 23, 0, K},
    {"HTML Rueck, none", &P::Rueck, kHtm, kText, 5, 0, kText, 0, 19, H2},
    {"HTML Rueck, part", &P::Rueck, kHtml, kText, 2, 12, kText, 0, 19, H2},
    {"HTML RueckSelekt, none", &P::RueckSelekt, kHtm, kText, 5, 0, kText, 5, 0, H2},
    {"HTML RueckSelekt, part", &P::RueckSelekt, kHtml, kText, 2, 12, kText, 2, 12, H2},
    // Nothing to convert: the whole-text commands replace nothing, so the
    // selection stays; the selection commands still replace it.
    {"plain HinMitKlammer", &P::HinMitKlammer, "", "Hallo Welt", 2, 3, "Hallo Welt", 0, 10, K},
    {"plain HinOhneKlammer", &P::HinOhneKlammer, "", "Hallo Welt", 2, 3, "Hallo Welt", 2, 3, K},
    {"plain Rueck", &P::Rueck, kTxt, "Hallo Welt", 2, 3, "Hallo Welt", 2, 3, K},
    {"plain HinSelektOhne", &P::HinSelektOhne, "", "Hallo Welt", 2, 3, "Hallo Welt", 5, 0, K},
    {"plain RueckSelekt", &P::RueckSelekt, "", "Hallo Welt", 2, 3, "Hallo Welt", 5, 0, K},
    // Only references wholly inside the selection are converted back.
    {"half a reference", &P::RueckSelekt, "", "x&auml;", 1, 3, "x&auml;", 4, 0, K},
    {"reference at the edge", &P::RueckSelekt, "", "&auml;&ouml;", 0, 6, "ä&ouml;", 1, 0, K},
};

class Befehle : public Umwandeln, public ::testing::WithParamInterface<Befehlsfall> {};

TEST_P(Befehle, ConvertOrWarnAndLeaveCaretAndSelectionAsTheyShould) {
  const Befehlsfall& f = GetParam();
  // The document reads its open file name from the open dialog, so setting it here stands for
  // having opened that file.
  Programmfenster->DialogOeffnen.FileName = QString::fromUtf8(f.datei);
  // Texts go through W so that each umlaut is one byte, matching the index layout above.
  TextVorbereiten(W(f.text), f.selStart, f.selLength);
  (Programmfenster->*f.eintrag)->trigger();

  EXPECT_EQ(Feld()->GanzerText(), W(f.ergebnis));
  EXPECT_EQ(Feld()->SelStart(), f.nachStart);
  EXPECT_EQ(Feld()->SelLength(), f.nachLength);
  // Exactly the expected warning is visible, and the main window is disabled only while one is.
  EXPECT_EQ(Hinweis->isVisible(), f.warnung == Warnung::Hinweis);
  EXPECT_EQ(Hinweis2->isVisible(), f.warnung == Warnung::Hinweis2);
  EXPECT_EQ(Programmfenster->isEnabled(), f.warnung == Warnung::Keine);
  if (f.warnung != Warnung::Keine) {
    // The warning names the open file on its first line.
    const TLabel* text = f.warnung == Warnung::Hinweis ? Hinweis->Warntext : Hinweis2->Warntext2;
    // The label shows its caption's \r as \n, so the first \n-separated section is the file name.
    EXPECT_EQ(text->text().section(u'\n', 0, 0), QString::fromUtf8(f.datei));
  }
  // Undo is checked only where the text changed; an unchanged text would pass trivially.
  if (std::string(f.ergebnis) != f.text) UndoGibtNichtsZurueck(W(f.ergebnis), f.name);
  FensterSchliessen();
}

INSTANTIATE_TEST_SUITE_P(Umwandeln, Befehle, ::testing::ValuesIn(kBefehlsfaelle), test::NachName());

// Rahmen closes the window through its frame instead of a button.
enum class Antwort { Ja, Nein, Rahmen };

struct Antwortfall {
  const char* name;
  Eintrag eintrag;
  qsizetype selStart, selLength;
  Antwort antwort;
  const char* ergebnis;
  qsizetype nachStart, nachLength;
};

void PrintTo(const Antwortfall& f, std::ostream* os) { *os << f.name; }

constexpr Antwort J = Antwort::Ja, N = Antwort::Nein, R = Antwort::Rahmen;

// Every row has an HTML open file, so each command warns first. "Nein" and the frame leave text
// and selection as the command left them, including the 0..19 selection of the whole-text
// commands. "Ja" after HinMitKlammer gives kMitGanz, caret at its length 49; after Rueck, at 13.
const Antwortfall kAntwortfaelle[] = {
    // "&Ja" converts the selection: after a whole-text command that is
    // the whole text, and the caret ends after it.
    {"HinMitKlammer Ja", &P::HinMitKlammer, 5, 0, J, kMitGanz, 49, 0},
    {"HinMitKlammer Nein", &P::HinMitKlammer, 5, 0, N, kText, 0, 19},
    {"HinMitKlammer frame", &P::HinMitKlammer, 5, 0, R, kText, 0, 19},
    {"HinSelektMit Ja", &P::HinSelektMit, 2, 12, J, kMitTeil, 32, 0},
    {"HinSelektMit Nein", &P::HinSelektMit, 2, 12, N, kText, 2, 12},
    {"HinSelektMit frame", &P::HinSelektMit, 2, 12, R, kText, 2, 12},
    {"HinSelektMit empty Ja", &P::HinSelektMit, 5, 0, J, kText, 5, 0},
    {"Rueck Ja", &P::Rueck, 5, 0, J, kRueckGanz, 13, 0},
    {"Rueck Nein", &P::Rueck, 5, 0, N, kText, 0, 19},
    {"Rueck frame", &P::Rueck, 5, 0, R, kText, 0, 19},
    {"RueckSelekt Ja", &P::RueckSelekt, 2, 12, J, kRueckTeil, 11, 0},
    {"RueckSelekt Nein", &P::RueckSelekt, 2, 12, N, kText, 2, 12},
    {"RueckSelekt frame", &P::RueckSelekt, 2, 12, R, kText, 2, 12},
    {"RueckSelekt empty Ja", &P::RueckSelekt, 5, 0, J, kText, 5, 0},
};

class Antworten : public Umwandeln, public ::testing::WithParamInterface<Antwortfall> {};

TEST_P(Antworten, TheWarningWindowsConvertOnlyOnYes) {
  const Antwortfall& f = GetParam();
  Programmfenster->DialogOeffnen.FileName = QString::fromUtf8(kHtml);
  TextVorbereiten(W(kText), f.selStart, f.selLength);
  (Programmfenster->*f.eintrag)->trigger();
  // Hinweis belongs to the two commands that convert with brackets and Hinweis2 to the two
  // back-conversions; the table uses no other command.
  const bool vor = f.eintrag == &P::HinMitKlammer || f.eintrag == &P::HinSelektMit;
  TForm* fenster = vor ? static_cast<TForm*>(Hinweis) : static_cast<TForm*>(Hinweis2);
  ASSERT_TRUE(fenster->isVisible());
  switch (f.antwort) {
    case Antwort::Ja:
      QTest::mouseClick(vor ? Hinweis->Ja : Hinweis2->Ja2, Qt::LeftButton);
      break;
    case Antwort::Nein:
      QTest::mouseClick(vor ? Hinweis->Nein : Hinweis2->Nein2, Qt::LeftButton);
      break;
    case Antwort::Rahmen:
      fenster->close();
      break;
  }
  // Every answer must hide the warning and give back a visible, enabled main window.
  EXPECT_FALSE(fenster->isVisible());
  EXPECT_TRUE(Programmfenster->isVisible());
  EXPECT_TRUE(Programmfenster->isEnabled());
  EXPECT_EQ(Feld()->GanzerText(), W(f.ergebnis));
  EXPECT_EQ(Feld()->SelStart(), f.nachStart);
  EXPECT_EQ(Feld()->SelLength(), f.nachLength);
  // Same undo check, skipped where the answer left kText.
  if (std::string(f.ergebnis) != kText) UndoGibtNichtsZurueck(W(f.ergebnis), f.name);
}

INSTANTIATE_TEST_SUITE_P(Umwandeln, Antworten, ::testing::ValuesIn(kAntwortfaelle),
                         test::NachName());

// What one warning window must look like: its controls, the command that raises it, where its text
// label sits, and the text after "Ja" on the selection 10..13.
struct Aufbau {
  const char* name;
  TForm* fenster;
  TLabel* zeichen;
  TLabel* text;
  TButton* ja;
  TButton* nein;
  Eintrag befehl;
  QPoint textPlatz;
  const char* nachJa;  // the selection "&lt;" converted
};

// The windows exist only while a test runs: a row names the window, and
// its controls are looked up then.
Aufbau AufbauVon(Warnung w) {
  // Any value other than Hinweis, Keine included, gives Hinweis2's layout.
  if (w == Warnung::Hinweis)
    return {"Hinweis", Hinweis, Hinweis->Warnzeichen, Hinweis->Warntext, Hinweis->Ja,
            Hinweis->Nein, &TProgrammfenster::HinSelektMit, {48, 16},
            "<b>ä</b>\r\n&amp;lt;ü&gt;"};
  // Hinweis2 turns "&lt;" into "<" where Hinweis gives "&amp;lt;"; its text label sits at y 8
  // instead of 16.
  return {"Hinweis2", Hinweis2, Hinweis2->Warnzeichen2, Hinweis2->Warntext2, Hinweis2->Ja2,
          Hinweis2->Nein2, &TProgrammfenster::RueckSelekt, {48, 8}, "<b>ä</b>\r\n<ü&gt;"};
}

class Warnfenster : public Umwandeln, public ::testing::WithParamInterface<Warnung> {};

TEST_P(Warnfenster, HaveTheirControlsAndFocusTheYesButtonFirst) {
  // An HTML open file, so the commands triggered below warn.
  Programmfenster->DialogOeffnen.FileName = QString::fromUtf8(kHtm);
  const Aufbau a = AufbauVon(GetParam());
  const std::string name = a.name;
  EXPECT_EQ(a.zeichen->text(), QStringLiteral("!")) << name;
  EXPECT_EQ(a.zeichen->geometry(), QRect(16, 0, 32, 109)) << name;
  EXPECT_EQ(a.zeichen->font(), WarnzeichenSchrift()) << name;
  EXPECT_EQ(a.text->font(), FensterSchrift()) << name;
  EXPECT_FALSE(a.text->wordWrap()) << name;
  EXPECT_EQ(a.ja->text(), QStringLiteral("&Ja")) << name;
  EXPECT_EQ(a.ja->geometry(), QRect(32, 112, 75, 25)) << name;
  EXPECT_EQ(a.nein->text(), QStringLiteral("&Nein")) << name;
  EXPECT_EQ(a.nein->geometry(), QRect(120, 112, 75, 25)) << name;
  EXPECT_EQ(a.ja->nextInFocusChain(), a.nein) << name;

  // First showing: the yes button. Tab moves to the no button, which
  // keeps the focus for the next showing; Enter then presses it.
  Feld()->ErsetzeGanzenText(W(kText));
  // 10..13 is "&lt;", which both commands would change.
  Feld()->SetSelektion(10, 4);
  (Programmfenster->*a.befehl)->trigger();
  Ereignisse();
  // Focus only settles once the window is active, so the test waits before checking it.
  ASSERT_TRUE(WartenBisAktiv(a.fenster)) << name;
  Ereignisse();
  EXPECT_EQ(a.text->pos(), a.textPlatz) << name;
  EXPECT_EQ(QApplication::focusWidget(), a.ja) << name;
  QTest::keyClick(a.ja, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), a.nein) << name;
  // Closed with focus on the no button; the next showing must start there.
  a.fenster->close();
  Ereignisse();

  (Programmfenster->*a.befehl)->trigger();
  Ereignisse();
  ASSERT_TRUE(WartenBisAktiv(a.fenster)) << name;
  Ereignisse();
  EXPECT_EQ(QApplication::focusWidget(), a.nein) << name;
  // Return presses the focused no button: the window hides and the text stays.
  QTest::keyClick(a.nein, Qt::Key_Return);
  EXPECT_FALSE(a.fenster->isVisible()) << name;
  EXPECT_EQ(Feld()->GanzerText(), W(kText)) << name;

  // Back to the yes button; Space presses it.
  (Programmfenster->*a.befehl)->trigger();
  Ereignisse();
  ASSERT_TRUE(WartenBisAktiv(a.fenster)) << name;
  Ereignisse();
  // Shift+Tab moves focus back from no to yes.
  QTest::keyClick(a.nein, Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), a.ja) << name;
  QTest::keyClick(a.ja, Qt::Key_Space);
  EXPECT_FALSE(a.fenster->isVisible()) << name;
  EXPECT_TRUE(Programmfenster->isEnabled()) << name;
  // Space on yes converted the selection.
  EXPECT_EQ(Feld()->GanzerText(), W(a.nachJa)) << name;
}

INSTANTIATE_TEST_SUITE_P(Umwandeln, Warnfenster,
                         ::testing::Values(Warnung::Hinweis, Warnung::Hinweis2),
                         [](const auto& info) {
                           // Gives the two instances readable names.
                           return info.param == Warnung::Hinweis ? "Hinweis" : "Hinweis2";
                         });

// Which warning to raise, the open file name, and whether its label should reach past the window's
// right edge.
struct Namensfall {
  const char* name;
  Warnung warnung;
  const char* datei;
  bool zuBreit;  // wider than the window
};

void PrintTo(const Namensfall& f, std::ostream* os) { *os << f.name; }

// Long, and containing &, < and >, which the label must show as they are.
const char* const kLangerName =
    "/home/anna/Projekte/Webseiten/Vereinsseite/Archiv/2023/Sommerfest/Bilder & "
    "<Berichte>/index.html";

const Namensfall kNamensfaelle[] = {
    {"Hinweis_Laufwerk", Warnung::Hinweis, kHtm, false},
    {"Hinweis_Sonderzeichen", Warnung::Hinweis, "/home/anna/A&B <neu>.htm", false},
    {"Hinweis_Lang", Warnung::Hinweis, kLangerName, true},
    {"Hinweis2_Laufwerk", Warnung::Hinweis2, kHtm, false},
    {"Hinweis2_Sonderzeichen", Warnung::Hinweis2, "/home/anna/A&B <neu>.htm", false},
    {"Hinweis2_Lang", Warnung::Hinweis2, kLangerName, true},
};

class Dateinamen : public Umwandeln, public ::testing::WithParamInterface<Namensfall> {};

TEST_P(Dateinamen, TheWarningShowsTheFileNameAsItIsOnOneLineAndTheWindowKeepsItsSize) {
  const Namensfall& f = GetParam();
  // Both whole-text commands warn for HTML, one for each window.
  const Eintrag befehl =
      f.warnung == Warnung::Hinweis ? &TProgrammfenster::HinMitKlammer : &TProgrammfenster::Rueck;
  TForm* fenster = Fenster(f.warnung);
  const TLabel* text = f.warnung == Warnung::Hinweis ? Hinweis->Warntext : Hinweis2->Warntext2;
  const QString datei = QString::fromUtf8(f.datei);
  Programmfenster->DialogOeffnen.FileName = datei;
  Feld()->ErsetzeGanzenText("x");
  (Programmfenster->*befehl)->trigger();
  Ereignisse();
  // The caption separates five lines with \r and carries the file name unchanged, with no escaping
  // of &, < or >.
  EXPECT_EQ(text->Caption(),
            datei + QString::fromUtf8("\rist ein HTML-Dokument.\rDurch die Umwandlung "
                                      "werden\rsämtlich Tags verloren gehen.\rWollen Sie "
                                      "trotzdem fortfahren?"));
  // When shown, the \r become \n: five lines, none wrapped.
  EXPECT_EQ(text->text().split(u'\n').size(), 5);
  EXPECT_EQ(text->text().section(u'\n', 0, 0), datei);
  // Cut off at the window's edge rather than wrapped or shortened.
  EXPECT_EQ(text->geometry().right() >= fenster->Client()->width(), f.zuBreit);
  // The label keeps its natural size, so the long name is cut off by the window, not shortened.
  EXPECT_EQ(text->size(), text->sizeHint());
  // The window does not grow for the long name.
  EXPECT_EQ(fenster->frameGeometry().size(), QSize(230, 179));
  ZumHauptfensterZurueck(*fenster);
}

INSTANTIATE_TEST_SUITE_P(Umwandeln, Dateinamen, ::testing::ValuesIn(kNamensfaelle),
                         test::NachName());

TEST_F(Umwandeln, AChangedWholeTextShowsItsStartAndAConvertedSelectionItsEnd) {
  std::string lang;
  // 300 lines; "Zeile mit Ärger " is 16 bytes with Ä as one, plus up to three digits and CR LF.
  for (int i = 0; i < 300; ++i) lang += W("Zeile mit Ärger ") + std::to_string(i) + "\r\n";
  QScrollBar* leiste = Feld()->verticalScrollBar();

  Feld()->ErsetzeGanzenText(lang);
  // Caret at the end and made visible, so the view starts scrolled down.
  Feld()->SetSelektion(static_cast<qsizetype>(lang.size()), 0);
  Feld()->ensureCursorVisible();
  ASSERT_GT(leiste->value(), 0);
  // A whole-text conversion puts the caret at 0 and scrolls back to the top.
  Programmfenster->HinOhneKlammer->trigger();
  EXPECT_EQ(Feld()->SelStart(), 0);
  EXPECT_EQ(leiste->value(), 0);

  // The last line converted: the caret after it is scrolled into view.
  Feld()->SetSelektion(0, 0);
  // Turns each &Auml; back into Ä, which the positions computed from lang below rely on.
  Programmfenster->Rueck->trigger();
  ASSERT_EQ(leiste->value(), 0);
  const qsizetype ende = static_cast<qsizetype>(lang.size());
  // The last line "Zeile mit Ärger 299\r\n" is 21 bytes; ende - 20 is its second character and 18
  // covers "eile mit Ärger 299" up to the break. Ä becomes &Auml;, five bytes more, so the caret
  // lands at ende - 20 + 23.
  Feld()->SetSelektion(ende - 20, 18);
  Programmfenster->HinSelektOhne->trigger();
  EXPECT_EQ(Feld()->SelStart(), ende - 20 + 23);
  EXPECT_GT(leiste->value(), 0);
  // The caret's centre lies inside the visible area.
  EXPECT_TRUE(Feld()->viewport()->rect().contains(Feld()->cursorRect().center()));
}

}  // namespace
}  // namespace umlautix
