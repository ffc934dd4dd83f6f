/*
 * Tests for the help window, the about window and the program icon. Each test works through the
 * main window's menu items and the global windows (Programmfenster, FormHilfe, Infofenster and the
 * others), and sends key, mouse, enter and leave events with QTest and QApplication. It then
 * checks visibility, whether the main window is enabled, positions, fonts, texts and the entries
 * in skript->protokoll. Parameterised suites pair tables of cases with test::NachName, which names
 * each case. The cases hold member pointers to menu items or labels, or functions that return a
 * window. The layout checks hold each window's direct children to its client area, less a frame
 * allowance. The icon checks compare ProgrammSymbol with every window's icon and with the launcher
 * PNG files in the source tree.
 */
#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QEnterEvent>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include "Hauptfenster.h"
#include "Hilfefenster.h"
#include "Hinweisfenster.h"
#include "Infoform.h"
#include "Programm.h"
#include "Programmsymbol.h"
#include "Speicherfenster.h"
#include "Steuerelemente.h"
#include "Zeilenzaehler.h"

namespace umlautix {
namespace {

using test::ProgrammTest;

// Fixture that adds ways to activate a window and to hover over a widget without a real mouse
// pointer.
class Info : public ProgrammTest {
 protected:
  // Running Ereignisse after setActiveWindow lets the activation and focus events be handled, so
  // that activeWindow and focusWidget are current when the test reads them.
  static void Aktivieren(QWidget* fenster) {
    QApplication::setActiveWindow(fenster);
    Ereignisse();
  }

  // The enter event goes to the widget's local point (2,2). sendEvent delivers it at once, so any
  // font or palette change made on hover is visible on the next line of the test.
  static void Eintreten(QWidget* w) {
    QEnterEvent ein(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &ein);
  }
  // A bare Leave event, the counterpart of Eintreten, which ends the hover state.
  static void Verlassen(QWidget* w) {
    QEvent aus(QEvent::Leave);
    QApplication::sendEvent(w, &aus);
  }
};

// The expected about text. The label shows it with \n, while Caption gives \r in its place (see
// the about test). Its fifth section, after the fourth \n, is the line that the home page link
// continues; the picture test checks that placement.
const QString kInfotext = QStringLiteral(
    "Umlautix Version 1.0\nEin Programm von Elbsoft\nProgrammiert von Jonas Brandt\n\n"
    "Weitere kostenlose Software auf ");

// ---------------------------------------------------------------- help window

TEST_F(Info, HelpLeavesTheMainWindowUsableAndComesToTheFrontOnlyOnce) {
  // The help opens without disabling the main window, at the fixed position (152,191).
  Programmfenster->Hilfe->trigger();
  ASSERT_TRUE(FormHilfe->isVisible());
  EXPECT_TRUE(Programmfenster->isEnabled());
  EXPECT_EQ(FormHilfe->pos(), QPoint(152, 191));

  // The user works on in the main window while the help stays open.
  Aktivieren(Programmfenster);
  // The typed text comes back as single bytes: ß is the Windows-1252 byte 0xDF.
  Programmfenster->TextFeld->setFocus();
  QTest::keyClicks(Programmfenster->TextFeld, "Maß");
  EXPECT_EQ(Programmfenster->TextFeld->GanzerText(), "Ma\xDF");
  EXPECT_TRUE(FormHilfe->isVisible());

  // "&Hilfe" again only brings the same window to the front, where it was.
  FormHilfe->move(300, 120);
  // The number of top-level widgets is the same before and after the second trigger, which proves
  // that no second help window was made.
  const QList<QWidget*> vorher = QApplication::topLevelWidgets();
  Programmfenster->Hilfe->trigger();
  EXPECT_EQ(QApplication::topLevelWidgets().size(), vorher.size());
  EXPECT_TRUE(FormHilfe->isVisible());
  EXPECT_EQ(FormHilfe->pos(), QPoint(300, 120));
  // The repeated trigger also activates the help window, besides leaving it where the user moved
  // it.
  EXPECT_EQ(QApplication::activeWindow(), FormHilfe);

  QTest::mouseClick(FormHilfe->HilfeOk, Qt::LeftButton);
  EXPECT_FALSE(FormHilfe->isVisible());
  EXPECT_TRUE(Programmfenster->isEnabled());
  EXPECT_EQ(Programmfenster->TextFeld->GanzerText(), "Ma\xDF");

  // After OK has hidden the window, opening it again keeps the moved position: hiding does not
  // reset it.
  Programmfenster->Hilfe->trigger();
  EXPECT_EQ(FormHilfe->pos(), QPoint(300, 120));
}

// OK's caption marks O as its mnemonic. Escape on OK leaves the help open, and Space clicks the
// focused OK and hides it. close() through the frame only hides the window, and the main window
// stays enabled.
TEST_F(Info, HelpOkHasTheFocusAndClosingThroughTheFrameOnlyHides) {
  EXPECT_EQ(FormHilfe->HilfeOk->text(), QStringLiteral("&O.k."));
  Programmfenster->Hilfe->trigger();
  Aktivieren(FormHilfe);
  EXPECT_EQ(QApplication::focusWidget(), FormHilfe->HilfeOk);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(FormHilfe->isVisible());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_FALSE(FormHilfe->isVisible());

  Programmfenster->Hilfe->trigger();
  FormHilfe->close();
  EXPECT_FALSE(FormHilfe->isVisible());
  EXPECT_TRUE(Programmfenster->isEnabled());
}

// One main-menu shortcut: the item, reached through a member pointer into the main window, and the
// key combination expected to run it.
struct Tastenfall {
  const char* name;
  TMenuItem* TProgrammfenster::*eintrag;
  QKeyCombination taste;
};

void PrintTo(const Tastenfall& f, std::ostream* os) { *os << f.name; }

// Six items and their Ctrl shortcuts. The test swaps each item's OnClick, so no real open, save,
// quit or print runs.
const Tastenfall kTastenfaelle[] = {
    {"Oeffnen", &TProgrammfenster::Oeffnen, Qt::CTRL | Qt::Key_O},
    {"Speichern", &TProgrammfenster::Speichern, Qt::CTRL | Qt::Key_S},
    {"Beenden", &TProgrammfenster::Beenden, Qt::CTRL | Qt::Key_Q},
    {"Markieren", &TProgrammfenster::Markieren, Qt::CTRL | Qt::Key_A},
    {"Drucken", &TProgrammfenster::Drucken, Qt::CTRL | Qt::Key_P},
    {"Zentriert", &TProgrammfenster::Zentriert, Qt::CTRL | Qt::Key_E},
};

class Tasten : public Info, public ::testing::WithParamInterface<Tastenfall> {};

TEST_P(Tasten, TheMainMenusShortcutsReachTheMainWindowFromTheHelpWindow) {
  // Every item of the table only records that it ran, so that a key that
  // reaches the wrong one is seen.
  QStringList gelaufen;
  for (const Tastenfall& f : kTastenfaelle) {
    TMenuItem* eintrag = Programmfenster->*f.eintrag;
    // Every item of the table records its own text when it runs. A key that reaches a different
    // item, or more than one, then shows up as a wrong or extra entry.
    eintrag->OnClick = [&gelaufen, eintrag] { gelaufen << eintrag->text(); };
  }
  Programmfenster->Hilfe->trigger();
  Aktivieren(FormHilfe);
  ASSERT_EQ(QApplication::activeWindow(), FormHilfe);

  const Tastenfall& f = GetParam();
  // The key goes to whatever has the focus in the help window. Exactly one entry, the expected
  // item's, proves that the shortcut crossed to the main window while the help stayed open.
  QTest::keyClick(QApplication::focusWidget(), f.taste.key(), f.taste.keyboardModifiers());
  EXPECT_EQ(gelaufen, QStringList{(Programmfenster->*f.eintrag)->text()});
  EXPECT_TRUE(FormHilfe->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Info, Tasten, ::testing::ValuesIn(kTastenfaelle), test::NachName());

// The help is opened before the blocking about window. It stays enabled and can be closed while
// the main window is disabled, and closing it leaves the about window up and the main window still
// disabled.
TEST_F(Info, TheHelpWindowStaysUsableWhileABlockingWindowIsShown) {
  Programmfenster->Hilfe->trigger();
  Programmfenster->Info->trigger();
  ASSERT_FALSE(Programmfenster->isEnabled());
  EXPECT_TRUE(FormHilfe->isVisible());
  EXPECT_TRUE(FormHilfe->isEnabled());

  QTest::mouseClick(FormHilfe->HilfeOk, Qt::LeftButton);
  EXPECT_FALSE(FormHilfe->isVisible());
  EXPECT_TRUE(Infofenster->isVisible());
  EXPECT_FALSE(Programmfenster->isEnabled());
}

// One label of the help window: whether it is a bold heading, its expected UTF-8 text, and the
// designed width, used only for paragraphs (0 for headings).
struct Hilfeabsatz {
  const char* name;
  TLabel* TFormHilfe::*label;
  bool fett;  // a heading
  const char* angezeigt;
  int breite;  // a paragraph's designed width
};

void PrintTo(const Hilfeabsatz& f, std::ostream* os) { *os << f.name; }

const Hilfeabsatz kHilfeabsaetze[] = {
    {"HilfeLabel1", &TFormHilfe::HilfeLabel1, true, "Einführung", 0},
    {"HilfeLabel2", &TFormHilfe::HilfeLabel2, false,
     "Der Umlautix wandelt die geläufigen deutschen Sonderzeichen ä, Ä, ö, Ö, ü, Ü, ß, &, sowie "
     "wahlweise auch die spitzen Klammern und Anführungszeichen in HTML-konforme Codes um. Auch "
     "die Umwandlung von Codes in die Sonderzeichen ist möglich. ", 378},
    {"HilfeLabel3", &TFormHilfe::HilfeLabel3, true, "Text öffnen oder eingeben", 0},
    {"HilfeLabel4", &TFormHilfe::HilfeLabel4, false,
     "Der umzuwandelnde Text kann direkt ins Textfeld eingegeben, über \"Datei -> Öffnen\" aus "
     "einer Datei eingelesen oder über \"Bearbeiten -> Einfügen\" aus einer anderen Anwendung "
     "einkopiert werden.", 356},
    {"HilfeLabel5", &TFormHilfe::HilfeLabel5, true, "Zeichen umwandeln", 0},
    {"HilfeLabel6", &TFormHilfe::HilfeLabel6, false,
     "Dem Anwender stehen unter dem Menü \"Internationalisieren\" folgende Möglichkeiten zur "
     "Verfügung: Umwandeln aller Sonderzeichen im gesamten Text, Umwandeln der Sonderzeichen "
     "ohne spitze Klammern und Anführungszeichen im gesamten Text, Umwandeln aller "
     "Sonderzeichen im selektierten Text, Umwandeln aller Sonderzeichen ohne spitze Klammern "
     "und Anführungszeichen im selektierten Text, Umwandlung aller Codes im gesamten Text in "
     "die entsprechenden Zeichen und Umwandlung aller Codes im selektierten Text in die "
     "entsprechenden Zeichen. Bei der rückwärtigen Umwandlung einer Selektion werden nur "
     "HTML-Codes berücksichtigt, die vollständig innerhalb des ausgewählten Bereichs liegen. "
     "Versucht der Anwender, eine html-Datei einschließlich spitzen Klammern und "
     "Anführungszeichen umzuwandeln, erscheint eine Warnung, dass dabei sämtliche Tags "
     "verloren gehen. Durch Klicken auf \"Ja\" kann die Umwandlung trotzdem erzwungen werden, "
     "durch Klicken auf \"Nein\" kehrt das Programm zur Eingabe zurück, ohne Änderungen am "
     "Text vorzunehmen.", 385},
    {"HilfeLabel7", &TFormHilfe::HilfeLabel7, true,
     "Umgewandelten Text weiterverarbeiten und speichern", 0},
    {"HilfeLabel8", &TFormHilfe::HilfeLabel8, false,
     "Der Umlautix stellt im Menü \"Bearbeiten\" die üblichen Ausschneide- und "
     "Kopierfunktionen zur Verfügung. Unter \"Datei -> Speichern\" bzw. \"Datei -> Speichern "
     "unter\" steht der übliche Dateispeicherungs-Dialog zur Verfügung. Die Schriftart und "
     "sonstige Formatierungen werden nicht mitgespeichert, um HTML-Konformität zu "
     "gewährleisten.", 385},
    {"HilfeLabel9", &TFormHilfe::HilfeLabel9, true, "Formatierung", 0},
    {"HilfeLabel10", &TFormHilfe::HilfeLabel10, false,
     "Der Text kann über das Menü \"Text\" für die Ansicht auf dem Bildschirm formartiert "
     "werden. Dafür stehen Ausrichtungsoptionen und der übliche Schriftarten-Dialog zur "
     "Verfügung. Der Text kann nur als Ganzes formatiert werden. Formatierungen werden weder "
     "beim Öffnen einer Datei oder beim Einfügen aus der Zwischenablage eingelesen, noch in die "
     "Zwischenablage kopiert oder abgespeichert.", 357},
    {"HilfeLabel11", &TFormHilfe::HilfeLabel11, true, "Zeilenzähler", 0},
    {"HilfeLabel12", &TFormHilfe::HilfeLabel12, false,
     "\"Datei -> Zeilenzähler\" ruft ein Fenster auf, in dem die Anzahl der Zeilen und Zeichen "
     "im Textfeld angezeigt werden.", 361},
};

class Hilfetexte : public Info, public ::testing::WithParamInterface<Hilfeabsatz> {};

// Headings are bold and unwrapped; paragraphs are wrapped and not bold, so the wordWrap check is
// the negation of fett.
TEST_P(Hilfetexte, AreShownAsStored) {
  const Hilfeabsatz& f = GetParam();
  const TLabel* label = FormHilfe->*f.label;
  EXPECT_EQ(label->text(), QString::fromUtf8(f.angezeigt));
  EXPECT_EQ(label->font().bold(), f.fett);
  EXPECT_EQ(label->wordWrap(), !f.fett);
}

// Headings keep x = 8. A paragraph keeps its designed width, and its height is exactly
// heightForWidth at that width, so its height follows its text.
TEST_P(Hilfetexte, ParagraphsKeepTheirWidthsAndHeadingsStayAtTheLeftEdge) {
  const Hilfeabsatz& f = GetParam();
  const TLabel* label = FormHilfe->*f.label;
  if (f.fett) {
    EXPECT_EQ(label->x(), 8);
  } else {
    EXPECT_EQ(label->width(), f.breite);
    EXPECT_EQ(label->height(), label->heightForWidth(f.breite));
  }
}

INSTANTIATE_TEST_SUITE_P(Info, Hilfetexte, ::testing::ValuesIn(kHilfeabsaetze), test::NachName());

// The first three labels keep these fixed places; only labels below a paragraph that grew taller
// than designed may move down.
TEST_F(Info, NothingAboveTheFirstParagraphThatOutgrewTheDesignMoves) {
  EXPECT_EQ(FormHilfe->HilfeLabel1->pos(), QPoint(8, 8));
  EXPECT_EQ(FormHilfe->HilfeLabel2->pos(), QPoint(8, 24));
  EXPECT_EQ(FormHilfe->HilfeLabel3->pos(), QPoint(8, 88));
}

// --------------------------------------------------------------- about window

TEST_F(Info, AboutTextIsSetAnewAtEveryOpening) {
  // The loop opens the window twice, so the second pass shows the text is set on each opening, not
  // left over from the first. Each opening disables the main window until OK.
  EXPECT_FALSE(Infofenster->isVisible());
  for (int mal = 0; mal < 2; ++mal) {
    Programmfenster->Info->trigger();
    EXPECT_TRUE(Infofenster->isVisible());
    EXPECT_FALSE(Programmfenster->isEnabled());
    EXPECT_EQ(Infofenster->Infotext->text(), kInfotext);
    EXPECT_EQ(Infofenster->Infotext->Caption(), QString(kInfotext).replace(u'\n', u'\r'));
    QTest::mouseClick(Infofenster->InfoOK, Qt::LeftButton);
    EXPECT_FALSE(Infofenster->isVisible());
    EXPECT_TRUE(Programmfenster->isEnabled());
    EXPECT_TRUE(Programmfenster->isVisible());
  }
}

// One way to make the about window go away; captureless lambdas convert to the plain function
// pointer.
struct Weg {
  const char* name;
  void (*ausfuehren)();
};

void PrintTo(const Weg& w, std::ostream* os) { *os << w.name; }

// Four ways out: a click on OK, Space on OK, a close through the frame, and a plain hide(). Each
// must give the main window back.
const Weg kWegeAusDemInfofenster[] = {
    {"OK", [] { QTest::mouseClick(Infofenster->InfoOK, Qt::LeftButton); }},
    {"Leertaste", [] { QTest::keyClick(Infofenster->InfoOK, Qt::Key_Space); }},
    {"Rahmen", [] { Infofenster->close(); }},
    {"verborgen", [] { Infofenster->hide(); }},
};

class Verbergen : public Info, public ::testing::WithParamInterface<Weg> {};

TEST_P(Verbergen, TheAboutWindowGivesTheMainWindowBack) {
  Programmfenster->Info->trigger();
  ASSERT_FALSE(Programmfenster->isEnabled());
  // Hiding the main window first means the check below proves it is shown again, not merely left
  // visible.
  Programmfenster->hide();  // so that showing it again can be seen
  GetParam().ausfuehren();
  EXPECT_FALSE(Infofenster->isVisible());
  EXPECT_TRUE(Programmfenster->isEnabled());
  EXPECT_TRUE(Programmfenster->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Info, Verbergen, ::testing::ValuesIn(kWegeAusDemInfofenster),
                         test::NachName());

// Escape is ignored on the about window, while Return on the focused OK closes it and re-enables
// the main window.
TEST_F(Info, AboutOkHasTheFocusAndEscapeDoesNothing) {
  Programmfenster->Info->trigger();
  Aktivieren(Infofenster);
  ASSERT_EQ(QApplication::focusWidget(), Infofenster->InfoOK);
  QTest::keyClick(Infofenster->InfoOK, Qt::Key_Escape);
  EXPECT_TRUE(Infofenster->isVisible());
  EXPECT_FALSE(Programmfenster->isEnabled());
  QTest::keyClick(Infofenster->InfoOK, Qt::Key_Return);
  EXPECT_FALSE(Infofenster->isVisible());
  EXPECT_TRUE(Programmfenster->isEnabled());
}

// One link label of the about window and the full address that a click on it must hand on.
struct Link {
  const char* name;
  TLabel* TInfofenster::*label;
  const char* adresse;
};

void PrintTo(const Link& l, std::ostream* os) { *os << l.name; }

const Link kLinks[] = {
    {"Startseite", &TInfofenster::LinkLabel, "http://elbsoft.example"},
    {"Kontakt", &TInfofenster::KontaktLinkLabel, "http://elbsoft.example/about_kontakt.html"},
};

class Links : public Info, public ::testing::WithParamInterface<Link> {};

// A link keeps a hand cursor and blue text in both states. Under the mouse it gains an underline
// and nothing else: clearing the underline gives back the resting font exactly, and leaving
// restores that font.
TEST_P(Links, AreBlueWithAHandAndUnderlinedOnlyUnderTheMouse) {
  const QColor blau(0, 0, 255);
  Programmfenster->Info->trigger();
  TLabel* link = Infofenster->*GetParam().label;
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  const QFont ruhe = link->font();
  EXPECT_FALSE(ruhe.underline());

  Eintreten(link);
  EXPECT_TRUE(link->font().underline());
  EXPECT_EQ(link->palette().color(QPalette::WindowText), blau);
  QFont ohneStrich = link->font();
  ohneStrich.setUnderline(false);
  EXPECT_EQ(ohneStrich, ruhe);

  Verlassen(link);
  EXPECT_EQ(link->font(), ruhe);
  EXPECT_EQ(link->palette().color(QPalette::WindowText), blau);
}

// A click shows up as one "Adresse: " entry in skript->protokoll. The label's text stays as it
// was, and so do the about text and the blocked main window.
TEST_P(Links, HandTheirFixedAddressToTheBrowserAndChangeNothingElse) {
  Programmfenster->Info->trigger();
  TLabel* link = Infofenster->*GetParam().label;
  const QString adresse = QString::fromUtf8(GetParam().adresse);
  const QString infotext = Infofenster->Infotext->text();
  const QString vorher = link->text();
  QTest::mouseClick(link, Qt::LeftButton);
  EXPECT_EQ(skript->protokoll, QStringList{QStringLiteral("Adresse: ") + adresse});
  // The address is the one the label shows, behind the scheme.
  EXPECT_EQ(QStringLiteral("http://") + link->text(), adresse);
  EXPECT_EQ(link->text(), vorher);
  EXPECT_TRUE(Infofenster->isVisible());
  EXPECT_FALSE(Programmfenster->isEnabled());
  EXPECT_EQ(Infofenster->Infotext->text(), infotext);
}

INSTANTIATE_TEST_SUITE_P(Info, Links, ::testing::ValuesIn(kLinks), test::NachName());

// The contact link's text starts with the home page link's text. The plain contact label, the
// picture and the about text log nothing when clicked, and the plain label is neither underlined
// nor blue under the mouse.
TEST_F(Info, OnlyTheTwoLinksAreLinks) {
  const QColor blau(0, 0, 255);
  Programmfenster->Info->trigger();
  EXPECT_TRUE(Infofenster->KontaktLinkLabel->text().startsWith(Infofenster->LinkLabel->text()));

  // Neither the plain label nor the picture is a link.
  Eintreten(Infofenster->KontaktLabel);
  EXPECT_FALSE(Infofenster->KontaktLabel->font().underline());
  EXPECT_NE(Infofenster->KontaktLabel->palette().color(QPalette::WindowText), blau);
  QTest::mouseClick(Infofenster->KontaktLabel, Qt::LeftButton);
  QTest::mouseClick(Infofenster->Infobild, Qt::LeftButton);
  QTest::mouseClick(Infofenster->Infotext, Qt::LeftButton);
  EXPECT_EQ(skript->protokoll, QStringList());
  EXPECT_TRUE(Infofenster->isVisible());
}

// The stored picture is a 288x118 colour image at 24 bits. The shown pixmap is converted to RGB888
// before the compare, so that only the pixels count, not the pixmap's format.
TEST_F(Info, TheAboutWindowHasItsPictureAndLabelsAtTheirPlaces) {
  Programmfenster->Info->trigger();
  const QImage& bild = Infofenster->Infobild->Picture();
  EXPECT_EQ(bild.size(), QSize(288, 118));
  EXPECT_EQ(bild.depth(), 24);
  EXPECT_FALSE(bild.isGrayscale());
  EXPECT_EQ(Infofenster->Infobild->geometry(), QRect(40, 8, 288, 118));
  EXPECT_EQ(Infofenster->Infobild->pixmap().toImage().convertToFormat(QImage::Format_RGB888), bild);

  EXPECT_EQ(Infofenster->Infotext->pos(), QPoint(40, 144));
  EXPECT_EQ(Infofenster->LinkLabel->geometry(), QRect(208, 196, 94, 21));
  EXPECT_EQ(Infofenster->KontaktLabel->pos(), QPoint(24, 224));
  EXPECT_EQ(Infofenster->KontaktLabel->text(), QStringLiteral("Fragen und Anregungen?"));
  EXPECT_EQ(Infofenster->KontaktLinkLabel->geometry(), QRect(152, 224, 190, 13));
  EXPECT_EQ(Infofenster->InfoOK->geometry(), QRect(152, 248, 75, 25));
  EXPECT_EQ(Infofenster->InfoOK->text(), QStringLiteral("&O.k."));

  // The home page address reads as the end of the fifth line: that line
  // starts at the link's top, and ends before the link begins.
  const TLabel* text = Infofenster->Infotext;
  // kInfotext has four \n, so five lines, one of them empty; a fifth of the size hint is one line.
  // For example, Infotext at y 144 and the link at y 196 differ by 52, which means a line height
  // of 13 and a hint height of 65. The width check needs that fifth line, drawn from x 40, to end
  // by x 208, so within 168 pixels.
  const int zeilenhoehe = text->sizeHint().height() / 5;
  EXPECT_EQ(text->y() + 4 * zeilenhoehe, Infofenster->LinkLabel->y());
  EXPECT_LE(text->x() + text->fontMetrics().horizontalAdvance(kInfotext.section(u'\n', 4)),
            Infofenster->LinkLabel->x());
}

// ------------------------------------------------------- both windows' layout

// The frame that window managers put around a window takes at most this
// much of the outer size; the controls must fit into what is left.
constexpr QSize kRahmenHoechstens(8, 30);

// A named window. The function reads the global window pointer each time it is called, not when
// the table is built.
struct Fensterzeile {
  const char* name;
  TForm* (*fenster)();
};

void PrintTo(const Fensterzeile& f, std::ostream* os) { *os << f.name; }

const Fensterzeile kHilfeUndInfo[] = {
    {"FormHilfe", [] { return static_cast<TForm*>(FormHilfe); }},
    {"Infofenster", [] { return static_cast<TForm*>(Infofenster); }},
};

class Aufteilung : public Info, public ::testing::WithParamInterface<Fensterzeile> {};

// Both windows are opened and events are run, so both are laid out. The usable area is the client
// rectangle, cut to the outer size less the frame allowance: an outer size of 400x320 leaves at
// most 392x290.
TEST_P(Aufteilung, NoControlIsCutOffOrOverlapsAnother) {
  Programmfenster->Hilfe->trigger();
  Programmfenster->Info->trigger();
  Ereignisse();
  TForm* fenster = GetParam().fenster();
  const QRect innen = fenster->Client()->rect().intersected(
      QRect(QPoint(0, 0), fenster->Aussengroesse() - kRahmenHoechstens));
  const QList<QWidget*> steuer =
      fenster->Client()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  // At least six controls must be found, so that an empty or wrong lookup cannot pass.
  ASSERT_GE(steuer.size(), 6);
  for (QWidget* w : steuer) {
    const std::string name = QStringLiteral("%1 bei %2,%3")
                                 .arg(QString::fromLatin1(w->metaObject()->className()))
                                 .arg(w->x())
                                 .arg(w->y())
                                 .toStdString();
    EXPECT_TRUE(innen.contains(w->geometry())) << name;
    // A wrapped label needs heightForWidth at its width to fit its height. An unwrapped label
    // needs its size hint to fit in both directions.
    if (auto* label = qobject_cast<TLabel*>(w)) {
      if (label->wordWrap()) {
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
      } else {
        EXPECT_LE(label->sizeHint().width(), label->width()) << name;
        EXPECT_LE(label->sizeHint().height(), label->height()) << name;
      }
    }
    // The caption "O.k." plus 8 pixels of padding must fit the button: a 75-pixel button allows at
    // most 67 pixels of text.
    if (auto* knopf = qobject_cast<QPushButton*>(w)) {
      EXPECT_LE(knopf->fontMetrics().horizontalAdvance(QStringLiteral("O.k.")),
                knopf->width() - 8);
    }
    // Every pair is checked, each twice (once from each side); the message names both controls by
    // position.
    for (QWidget* anderer : steuer)
      if (anderer != w)
        EXPECT_FALSE(w->geometry().intersects(anderer->geometry()))
            << name << " und " << anderer->x() << "," << anderer->y();
  }
}

INSTANTIATE_TEST_SUITE_P(Info, Aufteilung, ::testing::ValuesIn(kHilfeUndInfo), test::NachName());

// ---------------------------------------------------------------------- icon

const Fensterzeile kAlleFenster[] = {
    {"Programmfenster", [] { return static_cast<TForm*>(Programmfenster); }},
    {"Hinweis", [] { return static_cast<TForm*>(Hinweis); }},
    {"Hinweis2", [] { return static_cast<TForm*>(Hinweis2); }},
    {"ZeilenFenster", [] { return static_cast<TForm*>(ZeilenFenster); }},
    {"Infofenster", [] { return static_cast<TForm*>(Infofenster); }},
    {"FormHilfe", [] { return static_cast<TForm*>(FormHilfe); }},
    {"FormSpeichern", [] { return static_cast<TForm*>(FormSpeichern); }},
    {"FormSpeichern2", [] { return static_cast<TForm*>(FormSpeichern2); }},
};

class Symbol : public Info, public ::testing::WithParamInterface<Fensterzeile> {};

// The icon is 32x32 with 4 to 16 colours. Each window's icon, drawn at 32 pixels and converted to
// ARGB32 like the expected image, must match it pixel for pixel.
TEST_P(Symbol, EveryWindowShowsTheProgramsIcon) {
  const QImage symbol = ProgrammSymbol();
  ASSERT_EQ(symbol.size(), QSize(32, 32));
  EXPECT_LE(symbol.colorCount(), 16);
  EXPECT_GE(symbol.colorCount(), 4);
  const QImage erwartet = symbol.convertToFormat(QImage::Format_ARGB32);
  const QImage gezeigt = GetParam()
                             .fenster()
                             ->windowIcon()
                             .pixmap(QSize(32, 32))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(gezeigt, erwartet);
}

INSTANTIATE_TEST_SUITE_P(Info, Symbol, ::testing::ValuesIn(kAlleFenster), test::NachName());

// The launcher icons that the package installs: file copies of the drawing
// in every size a desktop asks for, each the 32-pixel art magnified without
// smoothing.
class Starterbild : public ::testing::TestWithParam<int> {};

// Runs without the program's windows. It loads the PNG from the source tree and compares it with
// ProgrammSymbol drawn at that size; on a mismatch the message names the script that writes the
// file.
TEST_P(Starterbild, TheFileCopyIsTheIconMagnifiedWithoutSmoothing) {
  const int kante = GetParam();
  const QString name = QStringLiteral("app/symbole/umlautix-%1.png").arg(kante);
  const QImage datei(QStringLiteral(UMLAUTIX_QUELLE "/") + name);
  ASSERT_FALSE(datei.isNull()) << "scripts/symbol.sh schreibt " << name.toStdString();
  ASSERT_EQ(datei.size(), QSize(kante, kante));
  EXPECT_LE(datei.colorCount(), 16);
  EXPECT_EQ(datei.convertToFormat(QImage::Format_ARGB32),
            ProgrammSymbol(kante).convertToFormat(QImage::Format_ARGB32))
      << "scripts/symbol.sh schreibt " << name.toStdString() << " neu";

  // Every pixel is one of the art's pixels that it covers, never a blend:
  // at a magnification a pixel covers at most two columns and two rows.
  const QImage bild = ProgrammSymbol().convertToFormat(QImage::Format_ARGB32);
  const QImage gross = datei.convertToFormat(QImage::Format_ARGB32);
  const int n = bild.width();
  // Each pixel of the magnified file is checked against the art pixels it overlaps, and an exact
  // match with one of them is required.
  for (int y = 0; y < kante; ++y)
    for (int x = 0; x < kante; ++x) {
      const QRgb p = gross.pixel(x, y);
      bool gedeckt = false;
      // The first and last art row (and column) that the pixel spans. With n 32 and an edge of 48,
      // y 1 gives 32/48 = 0 and 63/48 = 1, so rows 0 and 1; with an edge of 64, y 1 gives 0 both
      // times.
      for (int sy : {y * n / kante, ((y + 1) * n - 1) / kante})
        for (int sx : {x * n / kante, ((x + 1) * n - 1) / kante})
          gedeckt = gedeckt || bild.pixel(sx, sy) == p;
      // ASSERT ends the test at the first uncovered pixel, with the file name and the pixel's
      // position.
      ASSERT_TRUE(gedeckt) << name.toStdString() << " bei " << x << "," << y;
    }
}

// Four edge lengths, named "Kante32" to "Kante128" by the lambda below.
INSTANTIATE_TEST_SUITE_P(Kanten, Starterbild, ::testing::Values(32, 48, 64, 128),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Kante" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace umlautix
