/*
 * Tests the line counter. It checks the report of displayed lines and characters for various
 * texts, the layout and modality of its window, and that the line count follows the field's
 * wrapping at the current font while the character count does not. Zaehlen runs one count through
 * the menu and closes the window again. AngezeigteZeilen reads how many lines the field laid out
 * itself, which the expected counts are checked against.
 */
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "Hauptfenster.h"
#include "Programm.h"
#include "Schriften.h"
#include "Zeilenzaehler.h"

namespace umlautix {
namespace {

using test::ProgrammTest;

class Zeilenzaehler : public ProgrammTest {
 protected:
  TMemo& Feld() { return *Programmfenster->TextFeld; }

  // The lines the field itself lays out for one block of text.
  int AngezeigteZeilen(int block) {
    Ereignisse();
    const QTextBlock b = Feld().document()->findBlockByNumber(block);
    // Asking for the block's rectangle makes the layout lay the block out, so lineCount reflects
    // the current wrapping rather than a layout not yet done.
    Feld().document()->documentLayout()->blockBoundingRect(b);
    return b.layout()->lineCount();
  }

  // Counts through the menu and gives the window back with its button.
  QString Zaehlen() {
    Programmfenster->Zeilenzaehler->trigger();
    // Read before closing; the caption keeps \r between its two parts.
    const QString bericht = ZeilenFenster->ZeilenZaehlerLabel->Caption();
    EXPECT_TRUE(ZeilenFenster->isVisible());
    // While the window is open the main window is disabled.
    EXPECT_FALSE(Programmfenster->isEnabled());
    QTest::mouseClick(ZeilenFenster->ZeilenZaehlerOK, Qt::LeftButton);
    EXPECT_FALSE(ZeilenFenster->isVisible());
    EXPECT_TRUE(Programmfenster->isEnabled());
    EXPECT_TRUE(Programmfenster->isVisible());
    return bericht;
  }

  static QString Bericht(int zeilen, int zeichen) {
    // For example, Bericht(2, 11) is "2 Zeilen\r11 Zeichen".
    return QStringLiteral("%1 Zeilen\r%2 Zeichen").arg(zeilen).arg(zeichen);
  }
};

// One line of exactly 300 characters, in words, that the field wraps.
std::string LangeZeile() {
  std::string zeile;
  // "Gewimmel " has 9 and "Wonnemonat " 11 characters, so each pair adds 20 and fifteen pairs
  // reach exactly 300; resize cuts any overshoot.
  for (int i = 0; zeile.size() < 300; ++i) zeile += (i % 2 ? "Wonnemonat " : "Gewimmel ");
  zeile.resize(300);
  return zeile;
}

struct Zaehlfall {
  const char* name;
  std::string text;
  int zeilen, zeichen;
};

void PrintTo(const Zaehlfall& f, std::ostream* os) { *os << f.name; }

const std::string kA = "aaaaa", kB = "bbbb";

// CR and LF count as two characters. A trailing line break adds no line ("aaaaa\r\n" is 1 line, 7
// characters), while an empty line between others does. The long line counts as the 3 lines it
// wraps to.
const Zaehlfall kZaehlfaelle[] = {
    {"Leer", "", 0, 0},
    {"EineZeile", kA, 1, 5},
    {"EineZeileMitUmbruch", kA + "\r\n", 1, 7},
    {"ZweiZeilen", kA + "\r\n" + kB, 2, 11},
    {"ZweiUmbrueche", kA + "\r\n\r\n", 2, 9},
    {"NurEinUmbruch", "\r\n", 1, 2},
    {"LeereZeileDazwischen", kA + "\r\n\r\n" + kB, 3, 13},
    {"LangeZeile", LangeZeile(), 3, 300},
    {"LangeZeileMitUmbruch", LangeZeile() + "\r\n", 3, 302},
};

class Werte : public Zeilenzaehler, public ::testing::WithParamInterface<Zaehlfall> {};

TEST_P(Werte, TheWorkedValues) {
  const Zaehlfall& fall = GetParam();
  Feld().ErsetzeGanzenText(fall.text);
  // The long rows assume the field at its current width wraps 300 characters to 3 lines.
  if (fall.text.size() >= 300)
    ASSERT_EQ(AngezeigteZeilen(0), 3) << "the field should show the long line on 3 lines";
  EXPECT_EQ(Zaehlen(), Bericht(fall.zeilen, fall.zeichen));
}

INSTANTIATE_TEST_SUITE_P(Zeilenzaehler, Werte, ::testing::ValuesIn(kZaehlfaelle),
                         test::NachName());

TEST_F(Zeilenzaehler, TheWindowShowsTheReportOnTwoLinesInItsLayout) {
  // Before the first count the label is empty.
  EXPECT_EQ(ZeilenFenster->ZeilenZaehlerLabel->Caption(), QString());
  Feld().ErsetzeGanzenText("aaaaa\r\nbbbb");
  Programmfenster->Zeilenzaehler->trigger();
  Ereignisse();

  const TLabel* label = ZeilenFenster->ZeilenZaehlerLabel;
  const TButton* ok = ZeilenFenster->ZeilenZaehlerOK;
  // On screen the caption's \r shows as a line break.
  EXPECT_EQ(label->text(), QStringLiteral("2 Zeilen\n11 Zeichen"));
  EXPECT_EQ(label->pos(), QPoint(8, 8));
  const QFontMetrics metrik(label->font());
  // Tall enough for two lines of its font, not three.
  EXPECT_GE(label->height(), 2 * metrik.height());
  EXPECT_LT(label->height(), 3 * metrik.height());
  EXPECT_GE(label->width(), metrik.horizontalAdvance(QStringLiteral("11 Zeichen")));
  EXPECT_EQ(label->font().pixelSize(), FensterSchrift().pixelSize());
  EXPECT_EQ(ok->geometry(), QRect(56, 56, 75, 25));
  EXPECT_EQ(ok->text(), QStringLiteral("&O.k."));
  EXPECT_TRUE(ok->hasFocus());
  EXPECT_EQ(ZeilenFenster->windowTitle(), QStringLiteral("Zeilenzähler"));

  // While it is open the main window takes no command.
  Programmfenster->Zeilenzaehler->trigger();
  // Neither command acts: the second count is ignored and Markieren leaves no selection.
  Programmfenster->Markieren->trigger();
  EXPECT_EQ(Feld().SelLength(), 0);

  // The label keeps its text while hidden; the next count replaces it.
  QTest::keyClick(ZeilenFenster->ZeilenZaehlerOK, Qt::Key_Space);
  EXPECT_FALSE(ZeilenFenster->isVisible());
  EXPECT_TRUE(Programmfenster->isEnabled());
  // Closing keeps the old report; the next count replaces it.
  EXPECT_EQ(label->Caption(), Bericht(2, 11));
  Feld().ErsetzeGanzenText("");
  EXPECT_EQ(Zaehlen(), Bericht(0, 0));
}

TEST_F(Zeilenzaehler, ALargerFontRaisesTheLineCountAndKeepsTheCharacterCount) {
  const std::string lang = LangeZeile();
  Feld().ErsetzeGanzenText(lang + "\r\n" + lang);
  // Both blocks hold the same line, so twice the first block's lines is the whole count; 300 + 2 +
  // 300 = 602 characters.
  const int vorher = 2 * AngezeigteZeilen(0);
  EXPECT_EQ(Zaehlen(), Bericht(vorher, 602));

  // The scripted font dialog doubles the pixel size and confirms.
  skript->schrift.push_back([](TFontDialog& d) {
    d.Font.setPixelSize(2 * d.Font.pixelSize());
    return true;
  });
  Programmfenster->Schriftart->trigger();
  const int nachher = 2 * AngezeigteZeilen(0);
  EXPECT_GT(nachher, vorher);
  EXPECT_EQ(Zaehlen(), Bericht(nachher, 602));

  skript->schrift.push_back([](TFontDialog& d) {
    // A fixed 8 px, expected to give fewer lines than the starting font.
    d.Font.setPixelSize(8);
    return true;
  });
  Programmfenster->Schriftart->trigger();
  const int kleiner = 2 * AngezeigteZeilen(0);
  EXPECT_LT(kleiner, vorher);
  EXPECT_EQ(Zaehlen(), Bericht(kleiner, 602));
}

}  // namespace
}  // namespace umlautix
