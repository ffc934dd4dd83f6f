#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "Ausfuehren.h"
#include "Fehler.h"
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

TEST_F(Shell, EightWindowsWithCaptionsSizesAndOnlyTheMainWindowShown) {
  struct Fenster {
    TForm* form;
    const char* caption;
    QSize aussen;
  };
  const Fenster fenster[] = {
      {Programmfenster, "Umlautix", {870, 640}},
      {Hinweis, "Warnung!", {230, 179}},
      {Hinweis2, "Warnung!", {230, 179}},
      {ZeilenFenster, "Zeilenzähler", {191, 121}},
      {Infofenster, "Über Umlautix", {376, 315}},
      {FormHilfe, "Umlautix-Hilfe", {410, 715}},
      {FormSpeichern, "Änderungen speichern?", {268, 109}},
      {FormSpeichern2, "Änderungen speichern?", {293, 116}},
  };
  for (const auto& f : fenster) {
    EXPECT_EQ(f.form->windowTitle(), QString::fromUtf8(f.caption));
    EXPECT_EQ(f.form->isVisible(), f.form == Programmfenster) << f.caption;
  }
  for (const auto& f : fenster) {
    f.form->Show();
    Ereignisse();
    EXPECT_EQ(f.form->frameGeometry().size(), f.aussen) << f.caption;
  }
  EXPECT_EQ(TForm::Hauptfenster(), Programmfenster);
  EXPECT_EQ(FormHilfe->minimumSize(), FormHilfe->maximumSize());
}

TEST_F(Shell, WindowsAppearAtTheirFirstPlacesAndLaterWhereTheyWere) {
  const QRect schirm = QGuiApplication::primaryScreen()->geometry();
  const auto mitte = [&](QSize s) {
    return QPoint(std::max(0, (schirm.width() - s.width()) / 2),
                  std::max(0, (schirm.height() - s.height()) / 2));
  };
  EXPECT_EQ(Programmfenster->frameGeometry().topLeft(), mitte({870, 640}));

  BlockierendesFensterOeffnen(*Hinweis);
  EXPECT_EQ(Hinweis->frameGeometry().topLeft(), mitte({230, 179}));
  Hinweis->move(10, 20);
  ZumHauptfensterZurueck(*Hinweis);
  BlockierendesFensterOeffnen(*Hinweis);
  EXPECT_EQ(Hinweis->pos(), QPoint(10, 20));
  ZumHauptfensterZurueck(*Hinweis);

  Programmfenster->move(100, 50);
  BlockierendesFensterOeffnen(*FormSpeichern);
  const QRect haupt = Programmfenster->frameGeometry();
  EXPECT_EQ(FormSpeichern->pos(), QPoint(haupt.left() + (haupt.width() - 268) / 2,
                                         haupt.top() + (haupt.height() - 109) / 2));
  ZumHauptfensterZurueck(*FormSpeichern);

  FormHilfe->Show();
  EXPECT_EQ(FormHilfe->pos(), QPoint(152, 191));
}

TEST_F(Shell, TheTextFieldStartsEmptyWithFocusAndStaysAtItsPlace) {
  EXPECT_EQ(Programmfenster->TextFeld->GanzerText(), "");
  EXPECT_TRUE(Programmfenster->TextFeld->hasFocus());
  EXPECT_EQ(Programmfenster->TextFeld->geometry(), QRect(8, 8, 841, 569));
  Programmfenster->resize(1200, 900);
  Programmfenster->showMaximized();
  Ereignisse();
  EXPECT_EQ(Programmfenster->TextFeld->geometry(), QRect(8, 8, 841, 569));
  EXPECT_TRUE(Programmfenster->TextFeld->lineWrapMode() == QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(Programmfenster->TextFeld->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(Programmfenster->TextFeld->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(Shell, TheMenuHasEveryItemWithCaptionAndGermanShortcut) {
  const QList<QAction*> menus = Programmfenster->menuBar()->actions();
  QStringList captions;
  for (QAction* menu : menus) {
    captions << menu->text();
    for (QAction* item : menu->menu()->actions())
      captions << (item->isSeparator() ? QStringLiteral("-")
                                       : item->text() + u'\t' +
                                             item->shortcut().toString(QKeySequence::NativeText));
  }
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
  QMessageBox box(QMessageBox::Question, "Bestätigung", "?", QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
  EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
}

TEST_F(Shell, ABlockingWindowDisablesTheMainWindowAndItsShortcuts) {
  int aufrufe = 0;
  Programmfenster->Markieren->OnClick = [&] { ++aufrufe; };
  Programmfenster->TextFeld->setFocus();
  QTest::keyClick(Programmfenster->TextFeld, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(aufrufe, 1);

  BlockierendesFensterOeffnen(*ZeilenFenster);
  EXPECT_TRUE(ZeilenFenster->isVisible());
  EXPECT_FALSE(Programmfenster->isEnabled());
  Programmfenster->Markieren->trigger();
  QTest::keyClick(ZeilenFenster, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(aufrufe, 1);

  ZumHauptfensterZurueck(*ZeilenFenster);
  EXPECT_FALSE(ZeilenFenster->isVisible());
  EXPECT_TRUE(Programmfenster->isEnabled());
  EXPECT_TRUE(Programmfenster->isVisible());
}

TEST_F(Shell, ClosingABlockingWindowThroughItsFrameGivesTheMainWindowBack) {
  for (TForm* fenster : std::initializer_list<TForm*>{Hinweis, Hinweis2, ZeilenFenster,
                                                      Infofenster, FormSpeichern, FormSpeichern2}) {
    BlockierendesFensterOeffnen(*fenster);
    ASSERT_FALSE(Programmfenster->isEnabled());
    // Kept in front of the main window by the window manager.
    EXPECT_EQ(fenster->windowHandle()->transientParent(), Programmfenster->windowHandle());
    fenster->close();  // what the frame's close button does
    EXPECT_FALSE(fenster->isVisible()) << fenster->windowTitle().toStdString();
    EXPECT_TRUE(Programmfenster->isEnabled()) << fenster->windowTitle().toStdString();
    EXPECT_TRUE(Programmfenster->isVisible());
  }
}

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
    weiter = true;
  };
  Programmfenster->Neu->trigger();
  EXPECT_FALSE(weiter);
  EXPECT_EQ(skript->protokoll,
            QStringList{"Fehler: Datei /tmp/x kann nicht geöffnet werden. Keine Berechtigung."});
}

TEST(Fehlerbox, AddsAPointOnlyAfterCharactersAboveThePoint) {
  const std::pair<const char*, const char*> faelle[] = {
      {"Stream-Schreibfehler", "Stream-Schreibfehler."},
      {"Fehler 42", "Fehler 42."},
      {"Text (klein)", "Text (klein)"},
      {"Achtung!", "Achtung!"},
      {"Ende.", "Ende."},
      {"Größe ü", "Größe ü."},
      {"", ""},
  };
  for (const auto& [meldung, angezeigt] : faelle)
    EXPECT_EQ(FehlerboxText(QString::fromUtf8(meldung)), QString::fromUtf8(angezeigt)) << meldung;
}

TEST_F(Shell, ClosingTheMainWindowRunsTheCloseQueryAndEndsTheLoop) {
  int abfragen = 0;
  Programmfenster->OnCloseQuery = [&](bool& CanClose) {
    ++abfragen;
    CanClose = true;
  };
  bool beendet = false;
  QTimer::singleShot(0, [] { Programmfenster->Close(); });
  QTimer::singleShot(2000, [&] { QCoreApplication::exit(1); });
  beendet = QCoreApplication::exec() == 0;
  EXPECT_TRUE(beendet);
  EXPECT_EQ(abfragen, 1);
  EXPECT_FALSE(Programmfenster->isVisible());
}

}  // namespace
}  // namespace umlautix
