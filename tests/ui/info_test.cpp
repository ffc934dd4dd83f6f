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
#include "Hinweisfenster2.h"
#include "Infoform.h"
#include "Programm.h"
#include "Programmsymbol.h"
#include "Speicherfenster.h"
#include "Speicherfenster2.h"
#include "Steuerelemente.h"
#include "Zeilenzaehler.h"

namespace umlautix {
namespace {

using test::ProgrammTest;

class Info : public ProgrammTest {
 protected:
  static void Aktivieren(QWidget* fenster) {
    QApplication::setActiveWindow(fenster);
    Ereignisse();
  }

  static void Eintreten(QWidget* w) {
    QEnterEvent ein(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &ein);
  }
  static void Verlassen(QWidget* w) {
    QEvent aus(QEvent::Leave);
    QApplication::sendEvent(w, &aus);
  }
};

const QString kInfotext = QStringLiteral(
    "Umlautix Version 1.0\nEin Programm von Elbsoft\nProgrammiert von Jonas Brandt\n\n"
    "Weitere kostenlose Software auf ");

// ---------------------------------------------------------------- help window

TEST_F(Info, HelpLeavesTheMainWindowUsableAndComesToTheFrontOnlyOnce) {
  Programmfenster->Hilfe->trigger();
  ASSERT_TRUE(FormHilfe->isVisible());
  EXPECT_TRUE(Programmfenster->isEnabled());
  EXPECT_EQ(FormHilfe->pos(), QPoint(152, 191));

  // The user works on in the main window while the help stays open.
  Aktivieren(Programmfenster);
  Programmfenster->TextFeld->setFocus();
  QTest::keyClicks(Programmfenster->TextFeld, "Maß");
  EXPECT_EQ(Programmfenster->TextFeld->GanzerText(), "Ma\xDF");
  EXPECT_TRUE(FormHilfe->isVisible());

  // "&Hilfe" again only brings the same window to the front, where it was.
  FormHilfe->move(300, 120);
  const QList<QWidget*> vorher = QApplication::topLevelWidgets();
  Programmfenster->Hilfe->trigger();
  EXPECT_EQ(QApplication::topLevelWidgets().size(), vorher.size());
  EXPECT_TRUE(FormHilfe->isVisible());
  EXPECT_EQ(FormHilfe->pos(), QPoint(300, 120));
  EXPECT_EQ(QApplication::activeWindow(), FormHilfe);

  QTest::mouseClick(FormHilfe->HilfeOk, Qt::LeftButton);
  EXPECT_FALSE(FormHilfe->isVisible());
  EXPECT_TRUE(Programmfenster->isEnabled());
  EXPECT_EQ(Programmfenster->TextFeld->GanzerText(), "Ma\xDF");

  Programmfenster->Hilfe->trigger();
  EXPECT_EQ(FormHilfe->pos(), QPoint(300, 120));
}

TEST_F(Info, HelpOkHasTheFocusAndClosingThroughTheFrameOnlyHides) {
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

TEST_F(Info, TheMainMenusShortcutsReachTheMainWindowFromTheHelpWindow) {
  struct Fall {
    TMenuItem* eintrag;
    QKeyCombination taste;
  };
  const Fall faelle[] = {
      {Programmfenster->Oeffnen, Qt::CTRL | Qt::Key_O},
      {Programmfenster->Speichern, Qt::CTRL | Qt::Key_S},
      {Programmfenster->Beenden, Qt::CTRL | Qt::Key_Q},
      {Programmfenster->Markieren, Qt::CTRL | Qt::Key_A},
      {Programmfenster->Drucken, Qt::CTRL | Qt::Key_P},
      {Programmfenster->Zentriert, Qt::CTRL | Qt::Key_E},
  };
  QStringList gelaufen;
  for (const Fall& f : faelle) {
    TMenuItem* eintrag = f.eintrag;
    eintrag->OnClick = [&gelaufen, eintrag] { gelaufen << eintrag->text(); };
  }
  Programmfenster->Hilfe->trigger();
  Aktivieren(FormHilfe);
  ASSERT_EQ(QApplication::activeWindow(), FormHilfe);

  QStringList erwartet;
  for (const Fall& f : faelle) {
    QTest::keyClick(QApplication::focusWidget(), f.taste.key(), f.taste.keyboardModifiers());
    erwartet << f.eintrag->text();
  }
  EXPECT_EQ(gelaufen, erwartet);
  EXPECT_TRUE(FormHilfe->isVisible());
}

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

TEST_F(Info, HelpTextsAreShownAsStored) {
  struct Fall {
    TLabel* label;
    bool fett;
    const char* angezeigt;
  };
  const Fall faelle[] = {
      {FormHilfe->HilfeLabel1, true, "Einführung"},
      {FormHilfe->HilfeLabel2, false,
       "Der Umlautix wandelt die geläufigen deutschen Sonderzeichen ä, Ä, ö, Ö, ü, Ü, ß, &, sowie "
       "wahlweise auch die spitzen Klammern und Anführungszeichen in HTML-konforme Codes um. Auch "
       "die Umwandlung von Codes in die Sonderzeichen ist möglich. "},
      {FormHilfe->HilfeLabel3, true, "Text öffnen oder eingeben"},
      {FormHilfe->HilfeLabel4, false,
       "Der umzuwandelnde Text kann direkt ins Textfeld eingegeben, über \"Datei -> Öffnen\" aus "
       "einer Datei eingelesen oder über \"Bearbeiten -> Einfügen\" aus einer anderen Anwendung "
       "einkopiert werden."},
      {FormHilfe->HilfeLabel5, true, "Zeichen umwandeln"},
      {FormHilfe->HilfeLabel6, false,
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
       "Text vorzunehmen."},
      {FormHilfe->HilfeLabel7, true, "Umgewandelten Text weiterverarbeiten und speichern"},
      {FormHilfe->HilfeLabel8, false,
       "Der Umlautix stellt im Menü \"Bearbeiten\" die üblichen Ausschneide- und "
       "Kopierfunktionen zur Verfügung. Unter \"Datei -> Speichern\" bzw. \"Datei -> Speichern "
       "unter\" steht der übliche Dateispeicherungs-Dialog zur Verfügung. Die Schriftart und "
       "sonstige Formatierungen werden nicht mitgespeichert, um HTML-Konformität zu "
       "gewährleisten."},
      {FormHilfe->HilfeLabel9, true, "Formatierung"},
      {FormHilfe->HilfeLabel10, false,
       "Der Text kann über das Menü \"Text\" für die Ansicht auf dem Bildschirm formartiert "
       "werden. Dafür stehen Ausrichtungsoptionen und der übliche Schriftarten-Dialog zur "
       "Verfügung. Der Text kann nur als Ganzes formatiert werden. Formatierungen werden weder "
       "beim Öffnen einer Datei oder beim Einfügen aus der Zwischenablage eingelesen, noch in die "
       "Zwischenablage kopiert oder abgespeichert."},
      {FormHilfe->HilfeLabel11, true, "Zeilenzähler"},
      {FormHilfe->HilfeLabel12, false,
       "\"Datei -> Zeilenzähler\" ruft ein Fenster auf, in dem die Anzahl der Zeilen und Zeichen "
       "im Textfeld angezeigt werden."},
  };
  for (const Fall& f : faelle) {
    const QString name = f.label->text().left(20);
    EXPECT_EQ(f.label->text(), QString::fromUtf8(f.angezeigt)) << name.toStdString();
    EXPECT_EQ(f.label->font().bold(), f.fett) << name.toStdString();
    EXPECT_EQ(f.label->wordWrap(), !f.fett) << name.toStdString();
  }
  EXPECT_EQ(FormHilfe->HilfeOk->text(), QStringLiteral("&O.k."));
}

TEST_F(Info, HelpParagraphsKeepTheirWidthsAndHeadingsStayAtTheLeftEdge) {
  const std::pair<TLabel*, int> breiten[] = {
      {FormHilfe->HilfeLabel2, 378}, {FormHilfe->HilfeLabel4, 356},  {FormHilfe->HilfeLabel6, 385},
      {FormHilfe->HilfeLabel8, 385}, {FormHilfe->HilfeLabel10, 357}, {FormHilfe->HilfeLabel12, 361},
  };
  for (const auto& [label, breite] : breiten) {
    EXPECT_EQ(label->width(), breite) << label->text().left(20).toStdString();
    EXPECT_EQ(label->height(), label->heightForWidth(breite))
        << label->text().left(20).toStdString();
  }
  for (TLabel* kopf : {FormHilfe->HilfeLabel1, FormHilfe->HilfeLabel3, FormHilfe->HilfeLabel5,
                       FormHilfe->HilfeLabel7, FormHilfe->HilfeLabel9, FormHilfe->HilfeLabel11})
    EXPECT_EQ(kopf->x(), 8);
  // Nothing above the first paragraph that outgrew the design moves.
  EXPECT_EQ(FormHilfe->HilfeLabel1->pos(), QPoint(8, 8));
  EXPECT_EQ(FormHilfe->HilfeLabel2->pos(), QPoint(8, 24));
  EXPECT_EQ(FormHilfe->HilfeLabel3->pos(), QPoint(8, 88));
}

// --------------------------------------------------------------- about window

TEST_F(Info, AboutTextIsSetAnewAtEveryOpening) {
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

TEST_F(Info, EveryWayOfHidingTheAboutWindowGivesTheMainWindowBack) {
  const std::pair<const char*, std::function<void()>> wege[] = {
      {"O.k.", [] { QTest::mouseClick(Infofenster->InfoOK, Qt::LeftButton); }},
      {"Leertaste", [] { QTest::keyClick(Infofenster->InfoOK, Qt::Key_Space); }},
      {"Rahmen", [] { Infofenster->close(); }},
      {"verborgen", [] { Infofenster->hide(); }},
  };
  for (const auto& [weg, ausfuehren] : wege) {
    Programmfenster->Info->trigger();
    ASSERT_FALSE(Programmfenster->isEnabled()) << weg;
    Programmfenster->hide();  // so that showing it again can be seen
    ausfuehren();
    EXPECT_FALSE(Infofenster->isVisible()) << weg;
    EXPECT_TRUE(Programmfenster->isEnabled()) << weg;
    EXPECT_TRUE(Programmfenster->isVisible()) << weg;
  }
}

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

TEST_F(Info, LinksAreBlueWithAHandAndUnderlinedOnlyUnderTheMouse) {
  const QColor blau(0, 0, 255);
  Programmfenster->Info->trigger();
  for (TLabel* link : {Infofenster->LinkLabel, Infofenster->KontaktLinkLabel}) {
    const std::string name = link->text().toStdString();
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor) << name;
    const QFont ruhe = link->font();
    EXPECT_FALSE(ruhe.underline()) << name;

    Eintreten(link);
    EXPECT_TRUE(link->font().underline()) << name;
    EXPECT_EQ(link->palette().color(QPalette::WindowText), blau) << name;
    QFont ohneStrich = link->font();
    ohneStrich.setUnderline(false);
    EXPECT_EQ(ohneStrich, ruhe) << name;

    Verlassen(link);
    EXPECT_EQ(link->font(), ruhe) << name;
    EXPECT_EQ(link->palette().color(QPalette::WindowText), blau) << name;
  }
  // The plain label is no link.
  Eintreten(Infofenster->KontaktLabel);
  EXPECT_FALSE(Infofenster->KontaktLabel->font().underline());
  EXPECT_NE(Infofenster->KontaktLabel->palette().color(QPalette::WindowText), blau);
}

TEST_F(Info, ALinkClickHandsItsFixedAddressToTheBrowserAndChangesNothingElse) {
  const std::pair<TLabel*, const char*> faelle[] = {
      {Infofenster->LinkLabel, "http://elbsoft.example"},
      {Infofenster->KontaktLinkLabel, "http://elbsoft.example/about_kontakt.html"},
  };
  Programmfenster->Info->trigger();
  const QString infotext = Infofenster->Infotext->text();
  QStringList erwartet;
  for (const auto& [link, adresse] : faelle) {
    const QString vorher = link->text();
    QTest::mouseClick(link, Qt::LeftButton);
    erwartet << QStringLiteral("Adresse: ") + QString::fromUtf8(adresse);
    EXPECT_EQ(skript->protokoll, erwartet);
    // The address is the one the label shows, behind the scheme.
    EXPECT_EQ(QStringLiteral("http://") + link->text(), QString::fromUtf8(adresse));
    EXPECT_EQ(link->text(), vorher);
    EXPECT_TRUE(Infofenster->isVisible());
    EXPECT_FALSE(Programmfenster->isEnabled());
    EXPECT_EQ(Infofenster->Infotext->text(), infotext);
  }
  EXPECT_TRUE(Infofenster->KontaktLinkLabel->text().startsWith(Infofenster->LinkLabel->text()));

  // Neither the plain label nor the picture is a link.
  QTest::mouseClick(Infofenster->KontaktLabel, Qt::LeftButton);
  QTest::mouseClick(Infofenster->Infobild, Qt::LeftButton);
  QTest::mouseClick(Infofenster->Infotext, Qt::LeftButton);
  EXPECT_EQ(skript->protokoll, erwartet);
  EXPECT_TRUE(Infofenster->isVisible());
}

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
  const int zeilenhoehe = text->sizeHint().height() / 5;
  EXPECT_EQ(text->y() + 4 * zeilenhoehe, Infofenster->LinkLabel->y());
  EXPECT_LE(text->x() + text->fontMetrics().horizontalAdvance(kInfotext.section(u'\n', 4)),
            Infofenster->LinkLabel->x());
}

// ------------------------------------------------------- both windows' layout

// The frame that window managers put around a window takes at most this
// much of the outer size; the controls must fit into what is left.
constexpr QSize kRahmenHoechstens(8, 30);

TEST_F(Info, NoControlIsCutOffOrOverlapsAnother) {
  Programmfenster->Hilfe->trigger();
  Programmfenster->Info->trigger();
  Ereignisse();
  for (TForm* fenster : {static_cast<TForm*>(FormHilfe), static_cast<TForm*>(Infofenster)}) {
    const QRect innen = fenster->Client()->rect().intersected(
        QRect(QPoint(0, 0), fenster->Aussengroesse() - kRahmenHoechstens));
    const QList<QWidget*> steuer =
        fenster->Client()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_GE(steuer.size(), 6) << fenster->windowTitle().toStdString();
    for (QWidget* w : steuer) {
      const std::string name =
          QStringLiteral("%1: %2 bei %3,%4")
              .arg(fenster->windowTitle(), QString::fromLatin1(w->metaObject()->className()))
              .arg(w->x())
              .arg(w->y())
              .toStdString();
      EXPECT_TRUE(innen.contains(w->geometry())) << name;
      if (auto* label = qobject_cast<TLabel*>(w)) {
        if (label->wordWrap()) {
          EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
        } else {
          EXPECT_LE(label->sizeHint().width(), label->width()) << name;
          EXPECT_LE(label->sizeHint().height(), label->height()) << name;
        }
      }
      if (auto* knopf = qobject_cast<QPushButton*>(w)) {
        EXPECT_LE(knopf->fontMetrics().horizontalAdvance(QStringLiteral("O.k.")),
                  knopf->width() - 8);
      }
      for (QWidget* anderer : steuer)
        if (anderer != w)
          EXPECT_FALSE(w->geometry().intersects(anderer->geometry()))
              << name << " und " << anderer->x() << "," << anderer->y();
    }
  }
}

// ---------------------------------------------------------------------- icon

TEST_F(Info, EveryWindowShowsTheProgramsIcon) {
  const QImage symbol = ProgrammSymbol();
  ASSERT_EQ(symbol.size(), QSize(32, 32));
  EXPECT_LE(symbol.colorCount(), 16);
  EXPECT_GE(symbol.colorCount(), 4);
  const QImage erwartet = symbol.convertToFormat(QImage::Format_ARGB32);
  for (TForm* fenster : {static_cast<TForm*>(Programmfenster), static_cast<TForm*>(Hinweis),
                         static_cast<TForm*>(Hinweis2), static_cast<TForm*>(ZeilenFenster),
                         static_cast<TForm*>(Infofenster), static_cast<TForm*>(FormHilfe),
                         static_cast<TForm*>(FormSpeichern), static_cast<TForm*>(FormSpeichern2)}) {
    const QImage gezeigt = fenster->windowIcon()
                               .pixmap(QSize(32, 32))
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(gezeigt, erwartet) << fenster->windowTitle().toStdString();
  }
}

// The launcher icons that the package installs: file copies of the drawing
// in every size a desktop asks for, each the 32-pixel art magnified without
// smoothing.
class Starterbild : public ::testing::TestWithParam<int> {};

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
  for (int y = 0; y < kante; ++y)
    for (int x = 0; x < kante; ++x) {
      const QRgb p = gross.pixel(x, y);
      bool gedeckt = false;
      for (int sy : {y * n / kante, ((y + 1) * n - 1) / kante})
        for (int sx : {x * n / kante, ((x + 1) * n - 1) / kante})
          gedeckt = gedeckt || bild.pixel(sx, sy) == p;
      ASSERT_TRUE(gedeckt) << name.toStdString() << " bei " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Kanten, Starterbild, ::testing::Values(32, 48, 64, 128),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Kante" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace umlautix
