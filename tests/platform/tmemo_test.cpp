/*
 * Tests TMemo, the text field, by setting and reading its text as Windows-1252 bytes with CRLF
 * line ends, and by sending it key events and using the clipboard. The fixture places the field in
 * a window with the window font and the main window's text-field rectangle, and waits until it is
 * exposed, so wrapping and key handling work as in the program. Text, selection offsets, undo
 * state and scrolling are read back after each change. Line counts are compared with WidgetZeilen,
 * which counts the lines of Qt's own layout, so the field's count has to follow the real wrapping
 * for any font and size.
 */
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <vector>

#include "Hauptfenster.h"
#include "Schriften.h"
#include "TMemo.h"
#include "Windows1252.h"

namespace umlautix {
namespace {

// The field as the main window has it: its size, the window font.
class TMemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fenster = std::make_unique<QWidget>();
    fenster->setFont(FensterSchrift());
    fenster->resize(860, 600);
    feld = new TMemo(fenster.get());
    // The text-field rectangle fixes the width, and with it where long lines wrap, as in the main
    // window.
    feld->setGeometry(TProgrammfenster::TextFeldPlatz);
    fenster->show();
    // A field that is not shown has no laid-out lines and takes no key focus, so the test stops
    // here if the window is not exposed in time.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
  }

  // What the widget itself lays out: every block laid out, lines counted.
  int WidgetZeilen() const {
    // Counting this way leaves the field's own counting out of the check entirely.
    int zeilen = 0;
    auto* doc = feld->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
      // The returned rectangle is not used; the call makes the document layout lay out the block,
      // so its QTextLayout has lines when lineCount is read.
      doc->documentLayout()->blockBoundingRect(b);
      zeilen += b.layout()->lineCount();
    }
    // A last block that holds only its end-of-block marker still lays out one empty line, which is
    // not counted: "a\r\n" gives two blocks and two layout lines, and this returns 1.
    if (doc->lastBlock().length() <= 1) --zeilen;
    return zeilen;
  }

  // The window owns the field as its Qt child, so destroying the window in teardown also deletes
  // feld.
  std::unique_ptr<QWidget> fenster;
  TMemo* feld = nullptr;
};

TEST_F(TMemoTest, ReplacingTheWholeTextResetsCaretViewAndUndo) {
  std::string lang;
  // Two hundred lines are enough to make the field scroll, so the scroll reset below can be seen.
  for (int i = 0; i < 200; ++i) lang += "Zeile " + std::to_string(i) + "\r\n";
  feld->ErsetzeGanzenText(lang);
  feld->SetSelektion(500, 20);
  feld->verticalScrollBar()->setValue(feld->verticalScrollBar()->maximum());
  QTest::keyClicks(feld, "x");  // something to undo

  feld->ErsetzeGanzenText("neu\r\ntext");
  EXPECT_EQ(feld->GanzerText(), "neu\r\ntext");
  EXPECT_EQ(feld->SelStart(), 0);
  EXPECT_EQ(feld->SelLength(), 0);
  EXPECT_EQ(feld->verticalScrollBar()->value(), 0);
  // Neither the typed character nor anything before it can be undone after a full replacement.
  EXPECT_FALSE(feld->document()->isUndoAvailable());
}

TEST_F(TMemoTest, ReplacingTheWholeTextWithAnEqualTextTouchesNothing) {
  feld->ErsetzeGanzenText("eins\r\nzwei\r\ndrei");
  feld->SetSelektion(6, 4);
  QTest::keyClick(feld, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(feld, Qt::Key_Left, Qt::ShiftModifier);  // a step that stays undoable
  // Recording the state before the call keeps the test independent of whether the two key steps
  // were themselves undoable.
  const bool undoVorher = feld->document()->isUndoAvailable();
  feld->ErsetzeGanzenText("eins\r\nzwei\r\ndrei");
  EXPECT_EQ(feld->SelStart(), 6);
  EXPECT_EQ(feld->SelLength(), 4);
  EXPECT_EQ(feld->document()->isUndoAvailable(), undoVorher);
}

TEST_F(TMemoTest, ReplacingTheSelectionPutsTheCaretAfterItAndLeavesNothingToUndo) {
  feld->ErsetzeGanzenText("ab\r\ncd\r\nef");
  // The typed character makes the text differ, so the next call really replaces it and clears the
  // undo stack before the selection test.
  QTest::keyClicks(feld, "x");
  feld->ErsetzeGanzenText("ab\r\ncd\r\nef");
  // Offset 4 counts "ab\r\n" as four bytes, CR and LF one each.
  feld->SetSelektion(4, 2);  // "cd"
  EXPECT_EQ(feld->SelektierterText(), "cd");
  feld->ErsetzeSelektion("&auml;\r\nz");
  EXPECT_EQ(feld->GanzerText(), "ab\r\n&auml;\r\nz\r\nef");
  // The caret lands after the nine inserted bytes: six for "&auml;", two for CRLF and one for "z",
  // so 4 + 9 = 13.
  EXPECT_EQ(feld->SelStart(), 4 + 9);
  EXPECT_EQ(feld->SelLength(), 0);
  EXPECT_FALSE(feld->document()->isUndoAvailable());

  // Nothing selected: inserted at the caret.
  feld->SetSelektion(0, 0);
  feld->ErsetzeSelektion("<");
  EXPECT_EQ(feld->GanzerText().substr(0, 3), "<ab");
  EXPECT_EQ(feld->SelStart(), 1);
}

TEST_F(TMemoTest, TheWholeTextReadsBackAfterEveryKindOfChange) {
  // The field may keep the bytes it was given; every edit must drop them.
  const auto frisch = [&] { return NachWindows1252(feld->document()->toRawText()); };
  feld->setFocus();
  const std::vector<std::pair<const char*, std::function<void()>>> schritte = {
      {"ersetzt", [&] { feld->ErsetzeGanzenText("eins\r\nzwei"); }},
      {"getippt", [&] { QTest::keyClicks(feld, "x"); }},
      {"ersetzt mit einzelnem LF", [&] { feld->ErsetzeGanzenText("a\nb\rc"); }},
      {"Selektion ersetzt", [&] {
         feld->SetSelektion(0, 1);
         feld->ErsetzeSelektion("&auml;");
       }},
      {"Enter", [&] { QTest::keyClick(feld, Qt::Key_Return); }},
      {"rückgängig", [&] { feld->undo(); }},
      {"gelöscht", [&] {
         feld->AllesMarkieren();
         feld->SelektionLoeschen();
       }},
  };
  // Each step acts on the state the previous one left, and the second read shows that reading does
  // not change what is read.
  for (const auto& [name, schritt] : schritte) {
    schritt();
    EXPECT_EQ(feld->GanzerText(), frisch()) << name;
    EXPECT_EQ(feld->GanzerText(), frisch()) << name << " (read twice)";
  }
}

TEST_F(TMemoTest, SelectionOffsetsCountCrAndLfOneEach) {
  feld->ErsetzeGanzenText("ab\r\n\r\ncd");
  feld->AllesMarkieren();
  EXPECT_EQ(feld->SelStart(), 0);
  // "ab" plus two CRLFs plus "cd" is 8 bytes, and offset 6 is the byte after both line breaks, the
  // "c".
  EXPECT_EQ(feld->SelLength(), 8);
  EXPECT_EQ(feld->SelektierterText(), "ab\r\n\r\ncd");
  feld->SetSelektion(6, 1);
  EXPECT_EQ(feld->SelektierterText(), "c");
  EXPECT_EQ(feld->TextLaenge(), 8);
}

// One text with the line count and byte length the field must report for it.
struct Zaehlfall {
  const char* name;
  std::string text;
  int zeilen;
  qsizetype zeichen;
};

TEST_F(TMemoTest, LineCountAndLengthFollowTheWorkedValues) {
  const std::string a = "aaaaa", b = "bbbb", nl = "\r\n";
  std::string lang;  // one line that the field shows on three display lines
  while (lang.size() < 300) lang += "Wort ";
  lang.resize(300);
  // A trailing CRLF adds bytes but no line ("a CRLF" is one line of 7 bytes), while a CRLF that
  // ends an empty line does add one ("a CRLF CRLF" is two lines of 9 bytes).
  const Zaehlfall faelle[] = {
      {"leer", "", 0, 0},
      {"a", a, 1, 5},
      {"a CRLF", a + nl, 1, 7},
      {"a CRLF b", a + nl + b, 2, 11},
      {"a CRLF CRLF", a + nl + nl, 2, 9},
      {"CRLF", nl, 1, 2},
      {"a CRLF CRLF b", a + nl + nl + b, 3, 13},
  };
  for (const auto& fall : faelle) {
    feld->ErsetzeGanzenText(fall.text);
    EXPECT_EQ(feld->ZeilenAnzahl(), fall.zeilen) << fall.name;
    EXPECT_EQ(feld->TextLaenge(), fall.zeichen) << fall.name;
  }
  // The long line: the field decides how many display lines it takes.
  feld->ErsetzeGanzenText(lang);
  const int lz = feld->ZeilenAnzahl();
  EXPECT_GE(lz, 2);
  // The field's count for the wrapped line has to match the widget's own layout, not a fixed
  // number.
  EXPECT_EQ(lz, WidgetZeilen());
  EXPECT_EQ(feld->TextLaenge(), 300);
  feld->ErsetzeGanzenText(lang + nl);
  // Adding a CRLF to the long line adds 2 bytes but no display line.
  EXPECT_EQ(feld->ZeilenAnzahl(), lz);
  EXPECT_EQ(feld->TextLaenge(), 302);
}

TEST_F(TMemoTest, LineCountAlwaysEqualsTheWidgetsOwnLayout) {
  std::string text;
  const char* woerter[] = {"Grüße", "und", "Küsse", "Donaudampfschifffahrtsgesellschaftskapitän",
                           "ß", "WWWWWWWWWW", "iiiiiiiiiiiiii", "\t", "€"};
  // The pseudo-random generator starts at 7, so the same 300 lines are built on every run.
  unsigned zufall = 7;
  for (int zeile = 0; zeile < 300; ++zeile) {
    zufall = zufall * 1103515245u + 12345u;
    // Each line gets 0 to 59 words, so short, empty and wrapping lines all occur.
    const int laenge = static_cast<int>(zufall % 60);
    for (int w = 0; w < laenge; ++w) {
      zufall = zufall * 1103515245u + 12345u;
      // Picks one of the nine words; the mix of wide, narrow, tab and non-ASCII words varies where
      // lines wrap.
      text += woerter[(zufall >> 8) % 9];
      text += ' ';
    }
    if (zeile % 37 == 0) text += std::string(400, 'x');  // a word longer than the field
    text += "\r\n";
  }
  const char* schriften[] = {"Liberation Sans", "Liberation Serif", "Liberation Mono"};
  for (const char* name : schriften) {
    for (const int pixel : {11, 16, 30}) {
      QFont schrift(name);
      schrift.setPixelSize(pixel);
      feld->setFont(schrift);
      // The font is set before the text is replaced, so each count is taken under the new font.
      feld->ErsetzeGanzenText(text);
      EXPECT_EQ(feld->ZeilenAnzahl(), WidgetZeilen()) << name << " " << pixel;
    }
  }
}

TEST_F(TMemoTest, OneLineGivesTheDisplayLines) {
  std::string lang;
  while (lang.size() < 300) lang += "Wort ";
  feld->ErsetzeGanzenText("erste\r\n\r\n" + lang + "\r\nletzte");
  const int n = feld->ZeilenAnzahl();
  std::string zusammen;
  for (int i = 2; i < n - 1; ++i) zusammen += feld->EineZeile(i);
  EXPECT_EQ(feld->EineZeile(0), "erste");
  EXPECT_EQ(feld->EineZeile(1), "");
  EXPECT_EQ(zusammen, lang);
  EXPECT_EQ(feld->EineZeile(n - 1), "letzte");
  EXPECT_EQ(feld->EineZeile(0), "erste");  // backwards after forwards

  feld->ErsetzeGanzenText(std::string(5000, 'x'));
  // A single 5000-byte line is returned as at most 4096 bytes.
  EXPECT_LE(feld->EineZeile(0).size(), 4096u);
}

TEST_F(TMemoTest, EnterInsertsCrLfAndTabInsertsNothing) {
  feld->setFocus();
  QTest::keyClicks(feld, "a");
  QTest::keyClick(feld, Qt::Key_Return);
  // Shift+Return also gives a plain CRLF, so the expected text has two line breaks and no other
  // separator.
  QTest::keyClick(feld, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClick(feld, Qt::Key_Tab);
  QTest::keyClicks(feld, "b");
  EXPECT_EQ(feld->GanzerText(), "a\r\n\r\nb");
}

TEST_F(TMemoTest, TypedCharactersOutsideWindows1252BecomeQuestionMarks) {
  feld->setFocus();
  // The three characters are ä, which is E4 in Windows-1252, U+0100, which Windows-1252 lacks, and
  // the euro sign, which is 80 there.
  for (const QChar c : QString::fromUtf16(u"\u00E4\u0100\u20AC")) {
    // The events carry only text, so the field must take each character from the event text rather
    // than from a key code.
    QKeyEvent taste(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(feld, &taste);
  }
  EXPECT_EQ(feld->GanzerText(), "\xE4?\x80");
}

TEST_F(TMemoTest, PasteTakesPlainTextWithLineBreaksAsCrLf) {
  auto* daten = new QMimeData;
  // The HTML part is ignored; only the plain text is pasted.
  daten->setHtml(QStringLiteral("<b>fett</b>"));
  // CR, LF, CRLF and U+2028 each become one CRLF; U+0100 becomes "?" and the no-break space U+00A0
  // stays byte A0.
  daten->setText(QString::fromUtf16(u"a\rb\nc\r\nd\u2028e\u0100\u00A0"));
  // The clipboard takes ownership of the mime data, so it is not deleted here.
  QApplication::clipboard()->setMimeData(daten);
  feld->Einfuegen();
  EXPECT_EQ(feld->GanzerText(), "a\r\nb\r\nc\r\nd\r\ne?\xA0");
  // Copy hands on plain text only.
  feld->AllesMarkieren();
  feld->Kopieren();
  const QMimeData* kopiert = QApplication::clipboard()->mimeData();
  EXPECT_FALSE(kopiert->hasHtml());
  // Line breaks are handed out as single LFs, and the no-break space stays a no-break space.
  EXPECT_EQ(kopiert->text(), QString::fromUtf16(u"a\nb\nc\nd\ne?\u00A0"));
}

TEST_F(TMemoTest, MenuKeysAreLeftToTheMenu) {
  feld->SetMenuTasten({QKeySequence(Qt::CTRL | Qt::Key_D)});
  feld->ErsetzeGanzenText("abc");
  feld->SetSelektion(1, 0);
  feld->setFocus();
  // Ctrl+D is registered as a menu key, so the field leaves it unhandled and the text stays "abc".
  QTest::keyClick(feld, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(feld->GanzerText(), "abc");
}

TEST_F(TMemoTest, DeleteAndEmpty) {
  feld->ErsetzeGanzenText("abcdef");
  feld->SetSelektion(2, 0);
  // With nothing selected there is nothing to delete; unlike the Delete key, no character after
  // the caret is removed.
  feld->SelektionLoeschen();
  EXPECT_EQ(feld->GanzerText(), "abcdef");
  feld->SetSelektion(1, 2);
  feld->SelektionLoeschen();
  EXPECT_EQ(feld->GanzerText(), "adef");
  feld->Leeren();
  EXPECT_EQ(feld->GanzerText(), "");
  // An empty field has zero lines, not one empty line.
  EXPECT_EQ(feld->ZeilenAnzahl(), 0);
}

}  // namespace
}  // namespace umlautix
