/*
 * Tests the main window's editing commands on TextFeld: Kopieren, Ausschneiden, Einfuegen,
 * Loeschen and Markieren from a table of starting states, their shortcut keys, plain-text-only
 * clipboard traffic, alignment checked in the painted pixels, and the font dialog answered by the
 * script. Each test gets fresh windows from ProgrammTest, and an empty skript->protokoll shows
 * that no dialog or message came up.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include "Hauptfenster.h"
#include "Programm.h"

namespace umlautix {
namespace {

using test::ProgrammTest;

// 24 characters in the field's count: "Hallo " is 0 to 5, "Welt" 6 to 9, CR LF 10 and 11, and
// "zweite Zeile" 12 to 23. The tables' positions 6, 4 and 24 come from this.
const std::string kText = "Hallo Welt\r\nzweite Zeile";

class Bearbeiten : public ProgrammTest {
 protected:
  TMemo& Feld() { return *Programmfenster->TextFeld; }

  static QString Ablage() { return QApplication::clipboard()->text(); }
  static void SetzeAblage(const char* text) {
    if (text) QApplication::clipboard()->setText(QString::fromUtf8(text));
    else QApplication::clipboard()->clear();
  }

  // The columns of the field's first text line that hold dark pixels.
  std::pair<int, int> TintenSpalten() {
    // Pending paints and layout run first, or grab could show the field as it was before the
    // command.
    Ereignisse();
    const QImage bild = Feld().viewport()->grab().toImage();
    // Only the rows of the first text line are scanned: one line height plus 4 pixels of slack.
    const int zeilenhoehe = QFontMetrics(Feld().font()).height();
    // The range starts empty, with links past the right edge and rechts at -1, so a field without
    // ink gives rechts < links, which callers assert against.
    int links = bild.width(), rechts = -1;
    for (int y = 0; y < zeilenhoehe + 4 && y < bild.height(); ++y)
      for (int x = 0; x < bild.width(); ++x)
        if (qGray(bild.pixel(x, y)) < 128) {
          links = std::min(links, x);
          rechts = std::max(rechts, x);
        }
    return {links, rechts};
  }
};

struct Ablagefall {
  const char* name;
  // Pointer to the main window's member that holds the command's menu item, so one table can name
  // every command.
  TMenuItem* TProgrammfenster::*befehl;
  bool selektion;        // "Welt" selected, or the caret before it
  const char* ablage;    // nullptr: nothing on the clipboard
  std::string text;      // afterwards
  const char* ablageDanach;
  qsizetype selStart, selLength;
};

void PrintTo(const Ablagefall& f, std::ostream* os) { *os << f.name; }

// A bare LF on the clipboard; pasted into the field it becomes CR LF, as the Einfuegen rows
// expect.
const char* const kAblage = "Ab\nlage";
// kText without "Welt", as cutting or deleting the selection leaves it.
const std::string kOhneWelt = "Hallo \r\nzweite Zeile";

// Every command in all four combinations of selection and clipboard. Without a selection, Kopieren
// and Ausschneiden leave the clipboard as it was. Einfuegen replaces the selection and puts the
// caret after the pasted text, 6 + "Ab" + CR LF + "lage" = 14; an empty clipboard changes nothing,
// the selection included. Markieren spans all 24 characters.
const Ablagefall kAblagefaelle[] = {
    {"Kopieren_Selektion_Ablage", &TProgrammfenster::Kopieren, true, kAblage, kText, "Welt", 6, 4},
    {"Kopieren_Selektion_LeereAblage", &TProgrammfenster::Kopieren, true, nullptr,
     kText, "Welt", 6, 4},
    {"Kopieren_OhneSelektion_Ablage", &TProgrammfenster::Kopieren, false, kAblage,
     kText, kAblage, 6, 0},
    {"Kopieren_OhneSelektion_LeereAblage", &TProgrammfenster::Kopieren, false, nullptr,
     kText, "", 6, 0},
    {"Ausschneiden_Selektion_Ablage", &TProgrammfenster::Ausschneiden, true, kAblage,
     kOhneWelt, "Welt", 6, 0},
    {"Ausschneiden_Selektion_LeereAblage", &TProgrammfenster::Ausschneiden, true, nullptr,
     kOhneWelt, "Welt", 6, 0},
    {"Ausschneiden_OhneSelektion_Ablage", &TProgrammfenster::Ausschneiden, false, kAblage,
     kText, kAblage, 6, 0},
    {"Ausschneiden_OhneSelektion_LeereAblage", &TProgrammfenster::Ausschneiden, false, nullptr,
     kText, "", 6, 0},
    {"Einfuegen_Selektion_Ablage", &TProgrammfenster::Einfuegen, true, kAblage,
     "Hallo Ab\r\nlage\r\nzweite Zeile", kAblage, 14, 0},
    {"Einfuegen_Selektion_LeereAblage", &TProgrammfenster::Einfuegen, true, nullptr,
     kText, "", 6, 4},
    {"Einfuegen_OhneSelektion_Ablage", &TProgrammfenster::Einfuegen, false, kAblage,
     "Hallo Ab\r\nlageWelt\r\nzweite Zeile", kAblage, 14, 0},
    {"Einfuegen_OhneSelektion_LeereAblage", &TProgrammfenster::Einfuegen, false, nullptr,
     kText, "", 6, 0},
    {"Loeschen_Selektion_Ablage", &TProgrammfenster::Loeschen, true, kAblage,
     kOhneWelt, kAblage, 6, 0},
    {"Loeschen_Selektion_LeereAblage", &TProgrammfenster::Loeschen, true, nullptr,
     kOhneWelt, "", 6, 0},
    {"Loeschen_OhneSelektion_Ablage", &TProgrammfenster::Loeschen, false, kAblage,
     kText, kAblage, 6, 0},
    {"Loeschen_OhneSelektion_LeereAblage", &TProgrammfenster::Loeschen, false, nullptr,
     kText, "", 6, 0},
    {"Markieren_Selektion_Ablage", &TProgrammfenster::Markieren, true, kAblage,
     kText, kAblage, 0, 24},
    {"Markieren_Selektion_LeereAblage", &TProgrammfenster::Markieren, true, nullptr,
     kText, "", 0, 24},
    {"Markieren_OhneSelektion_Ablage", &TProgrammfenster::Markieren, false, kAblage,
     kText, kAblage, 0, 24},
    {"Markieren_OhneSelektion_LeereAblage", &TProgrammfenster::Markieren, false, nullptr,
     kText, "", 0, 24},
};

class Ablagebefehle : public Bearbeiten, public ::testing::WithParamInterface<Ablagefall> {};

TEST_P(Ablagebefehle, DoTheirOneOperation) {
  const Ablagefall& fall = GetParam();
  TMenuItem* befehl = Programmfenster->*fall.befehl;
  // Emptied first, then filled, so every row starts from the same text.
  Feld().ErsetzeGanzenText("");
  Feld().ErsetzeGanzenText(kText);
  // Caret or selection at 6, the start of "Welt".
  Feld().SetSelektion(6, fall.selektion ? 4 : 0);
  SetzeAblage(fall.ablage);

  befehl->trigger();

  EXPECT_EQ(Feld().GanzerText(), fall.text);
  EXPECT_EQ(Ablage(), QString::fromUtf8(fall.ablageDanach));
  EXPECT_EQ(Feld().SelStart(), fall.selStart);
  EXPECT_EQ(Feld().SelLength(), fall.selLength);
  // The command stays enabled after use, whatever the row's state.
  EXPECT_TRUE(befehl->isEnabled());
  EXPECT_TRUE(skript->protokoll.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Bearbeiten, Ablagebefehle, ::testing::ValuesIn(kAblagefaelle),
                         test::NachName());

TEST_F(Bearbeiten, SelectAllOnAnEmptyTextAndThenCutOrDeleteTheWholeText) {
  Feld().ErsetzeGanzenText("");
  Programmfenster->Markieren->trigger();
  EXPECT_EQ(Feld().SelLength(), 0);
  EXPECT_EQ(Feld().GanzerText(), "");

  Feld().ErsetzeGanzenText(kText);
  Programmfenster->Markieren->trigger();
  Programmfenster->Ausschneiden->trigger();
  EXPECT_EQ(Feld().GanzerText(), "");
  // The field's CR LF comes out on the clipboard as a bare LF.
  EXPECT_EQ(Ablage(), QStringLiteral("Hallo Welt\nzweite Zeile"));

  Feld().ErsetzeGanzenText(kText);
  Programmfenster->Markieren->trigger();
  Programmfenster->Loeschen->trigger();
  EXPECT_EQ(Feld().GanzerText(), "");
  // Still the text from the earlier cut: Loeschen leaves the clipboard alone.
  EXPECT_EQ(Ablage(), QStringLiteral("Hallo Welt\nzweite Zeile"));
}

struct Tastenfall {
  const char* name;
  Qt::Key taste;
  Qt::KeyboardModifiers mit;
  bool selektion;
  std::string text;
  const char* ablageDanach;
};

void PrintTo(const Tastenfall& f, std::ostream* os) { *os << f.name; }

// Ctrl+D deletes only a selection and does nothing without one, whereas Delete removes the next
// character, here the "W" of "Welt". Ctrl+V replaces the selection with the clipboard's "alt".
const Tastenfall kTastenfaelle[] = {
    {"StrgD_OhneSelektion", Qt::Key_D, Qt::ControlModifier, false, kText, "alt"},
    {"StrgD_Selektion", Qt::Key_D, Qt::ControlModifier, true, "Hallo \r\nzweite Zeile", "alt"},
    {"Entf_OhneSelektion", Qt::Key_Delete, Qt::NoModifier, false, "Hallo elt\r\nzweite Zeile",
     "alt"},
    {"StrgX_Selektion", Qt::Key_X, Qt::ControlModifier, true, "Hallo \r\nzweite Zeile", "Welt"},
    {"StrgC_Selektion", Qt::Key_C, Qt::ControlModifier, true, kText, "Welt"},
    {"StrgV_Selektion", Qt::Key_V, Qt::ControlModifier, true, "Hallo alt\r\nzweite Zeile", "alt"},
};

class Tasten : public Bearbeiten, public ::testing::WithParamInterface<Tastenfall> {};

TEST_P(Tasten, ReachTheCommandsAndCtrlDIsNotTheDeleteKey) {
  const Tastenfall& fall = GetParam();
  Feld().ErsetzeGanzenText("");
  Feld().ErsetzeGanzenText(kText);
  Feld().SetSelektion(6, fall.selektion ? 4 : 0);
  // A known clipboard text, "alt", shows whether a key changed the clipboard.
  SetzeAblage("alt");
  Feld().setFocus();
  QTest::keyClick(&Feld(), fall.taste, fall.mit);
  EXPECT_EQ(Feld().GanzerText(), fall.text);
  EXPECT_EQ(Ablage(), QString::fromUtf8(fall.ablageDanach));
}

INSTANTIATE_TEST_SUITE_P(Bearbeiten, Tasten, ::testing::ValuesIn(kTastenfaelle), test::NachName());

TEST_F(Bearbeiten, PastingTakesOnlyThePlainTextAndCopyingGivesOnlyPlainText) {
  // Offers HTML and plain text side by side; setMimeData takes ownership of the object.
  auto* daten = new QMimeData;
  daten->setHtml(QStringLiteral("<b>fett</b> und <i>schräg</i>"));
  daten->setText(QStringLiteral("fett und schräg"));
  QApplication::clipboard()->setMimeData(daten);
  Programmfenster->Einfuegen->trigger();
  // GanzerText is compared as bytes: the pasted "ä" comes back as the single byte \xE4.
  EXPECT_EQ(Feld().GanzerText(), "fett und schr\xE4g");
  EXPECT_FALSE(Feld().font().bold());

  Programmfenster->Markieren->trigger();
  Programmfenster->Kopieren->trigger();
  // Copying offers text/plain alone, with no HTML or other rich format.
  EXPECT_EQ(QApplication::clipboard()->mimeData()->formats(), QStringList{"text/plain"});
  EXPECT_EQ(Ablage(), QStringLiteral("fett und schräg"));
}

TEST_F(Bearbeiten, TheAlignmentShowsOnScreenAndChangesNeitherTextNorClipboard) {
  Feld().ErsetzeGanzenText("Hallo\r\nWelt");
  const int breite = Feld().viewport()->width();
  struct Fall {
    TMenuItem* TProgrammfenster::*befehl;
    Qt::Alignment ausrichtung;
  };
  const Fall faelle[] = {
      {&TProgrammfenster::Rechtsbuendig, Qt::AlignRight},
      {&TProgrammfenster::Rechtsbuendig, Qt::AlignRight},  // again: nothing changes
      {&TProgrammfenster::Zentriert, Qt::AlignHCenter},
      {&TProgrammfenster::Linksbuendig, Qt::AlignLeft},
      {&TProgrammfenster::Zentriert, Qt::AlignHCenter},
  };
  for (const auto& fall : faelle) {
    TMenuItem* befehl = Programmfenster->*fall.befehl;
    const std::string name = befehl->text().toStdString();
    // The caret is at the start with no selection, so no highlight is painted over the pixels
    // scanned.
    Feld().SetSelektion(0, 0);
    befehl->trigger();
    EXPECT_EQ(Feld().Ausrichtung(), fall.ausrichtung) << name;

    const auto [links, rechts] = TintenSpalten();
    // Some ink must be found, or the position checks below would prove nothing.
    ASSERT_GE(rechts, links) << name;
    // Left: the ink starts within 12 pixels of the left edge. Right: it ends within 12 pixels of
    // the right edge and starts in the right half. Centred: the ink's middle lies within 8 pixels
    // of the field's middle, so 192 to 208 for a field 400 pixels wide.
    if (fall.ausrichtung == Qt::AlignLeft) {
      EXPECT_LT(links, 12) << name;
    } else if (fall.ausrichtung == Qt::AlignRight) {
      EXPECT_GT(rechts, breite - 12) << name;
      EXPECT_GT(links, breite / 2) << name;
    } else {
      EXPECT_NEAR((links + rechts) / 2.0, breite / 2.0, 8) << name;
    }

    // Alignment changes only the display: the text keeps its CR LF, and a copy is still plain text
    // with LF.
    EXPECT_EQ(Feld().GanzerText(), "Hallo\r\nWelt") << name;
    Programmfenster->Markieren->trigger();
    Programmfenster->Kopieren->trigger();
    EXPECT_EQ(Ablage(), QStringLiteral("Hallo\nWelt")) << name;
    EXPECT_EQ(QApplication::clipboard()->mimeData()->formats(), QStringList{"text/plain"}) << name;
  }
}

TEST_F(Bearbeiten, TheFontDialogStartsFromTheFieldsFontAndItsChoiceIsTakenOver) {
  Feld().ErsetzeGanzenText("Farbe");
  const QFont vorher = Feld().font();
  const QColor farbeVorher = Feld().Schriftfarbe();

  QFont neu(QStringLiteral("Liberation Serif"), 16);
  neu.setBold(true);
  neu.setItalic(true);
  neu.setUnderline(true);
  neu.setStrikeOut(true);
  // The font, colour and writing system each dialog run was started with.
  std::vector<std::tuple<QFont, QColor, QFontDatabase::WritingSystem>> vorgaben;
  const auto merken = [&](TFontDialog& d) {
    vorgaben.emplace_back(d.Font, d.Color, d.Schriftsystem);
  };
  // The first run picks a new font, red and Latin, and confirms; the second only records and
  // cancels.
  skript->schrift.push_back([&](TFontDialog& d) {
    merken(d);
    d.Font = neu;
    d.Color = QColor(0xFF, 0, 0);
    d.Schriftsystem = QFontDatabase::Latin;
    return true;
  });
  skript->schrift.push_back([&](TFontDialog& d) {
    merken(d);
    return false;
  });
  Programmfenster->Schriftart->trigger();
  Programmfenster->Schriftart->trigger();

  ASSERT_EQ(vorgaben.size(), 2u);
  // The first run starts from the field's own font and colour, with no writing system chosen
  // (Any).
  EXPECT_EQ(std::get<0>(vorgaben[0]), vorher);
  EXPECT_EQ(std::get<1>(vorgaben[0]), farbeVorher);
  EXPECT_EQ(std::get<2>(vorgaben[0]), QFontDatabase::Any);
  // The second run starts from the first run's choice, writing system included.
  EXPECT_EQ(std::get<0>(vorgaben[1]), neu);
  EXPECT_EQ(std::get<1>(vorgaben[1]), QColor(0xFF, 0, 0));
  EXPECT_EQ(std::get<2>(vorgaben[1]), QFontDatabase::Latin);

  EXPECT_EQ(Feld().font(), neu);
  EXPECT_EQ(Feld().Schriftfarbe(), QColor(0xFF, 0, 0));
  EXPECT_EQ(Feld().GanzerText(), "Farbe");
  EXPECT_EQ(skript->protokoll, (QStringList{"Schrift", "Schrift"}));

  // The colour is what the field paints its text in.
  Ereignisse();
  const QImage bild = Feld().viewport()->grab().toImage();
  bool rot = false;
  // Looks in the top-left 200 by 40 pixels for a clearly red pixel: red above 150, green and blue
  // below 90. This leaves room for smoothed edges.
  for (int y = 0; y < 40 && !rot; ++y)
    for (int x = 0; x < 200 && !rot; ++x) {
      const QColor c = bild.pixelColor(x, y);
      rot = c.red() > 150 && c.green() < 90 && c.blue() < 90;
    }
  EXPECT_TRUE(rot);

  Programmfenster->Markieren->trigger();
  Programmfenster->Kopieren->trigger();
  EXPECT_EQ(QApplication::clipboard()->mimeData()->formats(), QStringList{"text/plain"});
}

TEST_F(Bearbeiten, CancellingTheFontDialogKeepsTheFontEvenAfterChangesInIt) {
  const QFont vorher = Feld().font();
  const QColor farbeVorher = Feld().Schriftfarbe();
  skript->schrift.push_back([](TFontDialog& d) {
    d.Font = QFont(QStringLiteral("Liberation Mono"), 30);
    d.Color = Qt::blue;
    d.Schriftsystem = QFontDatabase::Greek;
    return false;
  });
  Programmfenster->Schriftart->trigger();
  EXPECT_EQ(Feld().font(), vorher);
  EXPECT_EQ(Feld().Schriftfarbe(), farbeVorher);
  // The writing system stays Any, not the Greek that was chosen in the cancelled dialog.
  EXPECT_EQ(Feld().Schriftsystem(), QFontDatabase::Any);
}

}  // namespace
}  // namespace umlautix
