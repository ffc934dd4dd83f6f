/*
 * Tests the font and print dialogs by opening the real Qt dialogs through the Interaktion object
 * and acting as the user from a timer. Bedienen queues a callback that waits for the modal dialog,
 * runs the test's steps on it and closes it if it is still open, then checks that the steps ran.
 * The small finders locate the colour list, the font dialog and the script list inside it. Each
 * test fills a dialog object, reads what the dialog showed, changes or cancels, and then checks
 * what the dialog object holds afterwards.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "Dialoge.h"
#include "Interaktion.h"
#include "Schriften.h"
#include "Steuerelemente.h"

namespace umlautix {
namespace {

// Runs the real Qt dialog behind a dialog object; `bedienen` acts as the
// user once the dialog is up.
template <typename Dialog>
bool Bedienen(Dialog& dialog, bool (Interaktion::*ausfuehren)(Dialog&),
              std::function<void(QDialog&)> bedienen) {
  // Set only once a modal dialog was found, so a dialog call that never shows a dialog fails the
  // EXPECT after it.
  bool bedient = false;
  std::function<void()> warten;
  // Queued before the dialog call, this check runs inside the event loop the running dialog keeps.
  // Until a modal QDialog is active it re-arms itself every 10 ms, since the dialog may not be up
  // at the first turn.
  warten = [&] {
    auto* offen = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!offen) {
      QTimer::singleShot(10, warten);
      return;
    }
    bedient = true;
    // A failing ASSERT inside bedienen only returns from the lambda and leaves the dialog open, so
    // the reject below is what ends the blocking call then.
    bedienen(*offen);
    if (offen->isVisible()) offen->reject();  // never leave a dialog hanging
  };
  QTimer::singleShot(0, warten);
  // Calls the chosen member, SchriftDialog or DruckDialog, on the object EchteInteraktion returns.
  // The tests see true after accepting and false after rejecting.
  const bool ergebnis = (EchteInteraktion().get()->*ausfuehren)(dialog);
  EXPECT_TRUE(bedient);
  return ergebnis;
}

// Points per inch of the primary screen, used to turn a point size into the pixel size expected
// back from the font dialog.
qreal BildschirmDpi() { return QApplication::primaryScreen()->logicalDotsPerInchY(); }

QComboBox* Farbwahl(QDialog& d) { return d.findChild<QComboBox*>(QStringLiteral("Farbe")); }
QFontDialog* Schriftwahl(QDialog& d) { return d.findChild<QFontDialog*>(); }
// Takes the first combo box inside the font dialog; the script-list test checks that this one is
// Qt's list of writing systems.
QComboBox* Schriftsystemwahl(QDialog& d) {
  QFontDialog* schrift = Schriftwahl(d);
  return schrift ? schrift->findChild<QComboBox*>() : nullptr;
}

// ASSERT_TRUE can only return from this void helper, so a dialog without a button box is left for
// Bedienen to reject.
void Bestaetigen(QDialog& d) {
  auto* knoepfe = d.findChild<QDialogButtonBox*>();
  ASSERT_TRUE(knoepfe);
  knoepfe->button(QDialogButtonBox::Ok)->click();
}

TEST(Schriftdialog, OpensWithFontColourAndScriptAndReturnsTheChoice) {
  TFontDialog dialog;
  dialog.Font = QFont(QStringLiteral("Liberation Serif"), 14);
  dialog.Font.setItalic(true);
  dialog.Font.setUnderline(true);
  dialog.Color = QColor(0x80, 0, 0);
  dialog.Schriftsystem = QFontDatabase::Latin;

  QFont gezeigt;
  QString farbeGezeigt;
  int systemGezeigt = -1;
  QColor beispielfarbe;
  const bool ok = Bedienen<TFontDialog>(dialog, &Interaktion::SchriftDialog, [&](QDialog& d) {
    ASSERT_TRUE(Schriftwahl(d) && Farbwahl(d) && Schriftsystemwahl(d));
    gezeigt = Schriftwahl(d)->currentFont();
    farbeGezeigt = Farbwahl(d)->currentText();
    systemGezeigt = Schriftsystemwahl(d)->currentIndex();
    Farbwahl(d)->setCurrentIndex(Farbwahl(d)->findText(QStringLiteral("Blau")));
    // The font dialog's sample is taken to be its horizontally centred line edit; its text colour
    // is read after Blau was chosen.
    for (QLineEdit* feld : Schriftwahl(d)->findChildren<QLineEdit*>())
      if (feld->alignment() & Qt::AlignHCenter) beispielfarbe = feld->palette().color(QPalette::Text);
    QFont anders(QStringLiteral("Liberation Sans"), 20);
    anders.setBold(true);
    anders.setStrikeOut(true);
    Schriftwahl(d)->setCurrentFont(anders);
    Bestaetigen(d);
  });

  EXPECT_EQ(gezeigt.family(), QStringLiteral("Liberation Serif"));
  EXPECT_EQ(gezeigt.pointSize(), 14);
  EXPECT_TRUE(gezeigt.italic());
  EXPECT_TRUE(gezeigt.underline());
  EXPECT_EQ(farbeGezeigt, QStringLiteral("Kastanienbraun"));
  EXPECT_EQ(systemGezeigt, static_cast<int>(QFontDatabase::Latin));
  EXPECT_EQ(beispielfarbe, QColor(0, 0, 0xFF));  // the sample shows the colour

  ASSERT_TRUE(ok);
  EXPECT_EQ(dialog.Font.family(), QStringLiteral("Liberation Sans"));
  // The chosen font comes back sized in pixels. For example, 20 points at 96 dpi give qRound(20 *
  // 96 / 72), which is qRound(26.67) = 27.
  EXPECT_EQ(dialog.Font.pixelSize(), qRound(20 * BildschirmDpi() / 72.0));
  EXPECT_TRUE(dialog.Font.bold());
  // Italic came only from the first font; the font chosen in the dialog had none, so none is kept.
  EXPECT_FALSE(dialog.Font.italic());
  EXPECT_TRUE(dialog.Font.strikeOut());
  EXPECT_EQ(dialog.Color, QColor(0, 0, 0xFF));
  EXPECT_EQ(dialog.Schriftsystem, QFontDatabase::Latin);
}

TEST(Schriftdialog, OffersTheSixteenColoursAndKeepsAnyOtherColour) {
  TFontDialog dialog;
  dialog.Font = FensterSchrift();
  dialog.Color = QColor(0x12, 0x34, 0x56);
  QStringList farben;
  const bool ok = Bedienen<TFontDialog>(dialog, &Interaktion::SchriftDialog, [&](QDialog& d) {
    ASSERT_TRUE(Farbwahl(d));
    for (int i = 0; i < Farbwahl(d)->count(); ++i) farben << Farbwahl(d)->itemText(i);
    EXPECT_EQ(Farbwahl(d)->currentData().value<QColor>(), QColor(0x12, 0x34, 0x56));
    Bestaetigen(d);
  });
  ASSERT_TRUE(ok);
  // Sixteen named colours plus one entry for the colour outside them, with the sixteenth name,
  // Weiß, at index 15.
  EXPECT_EQ(farben.size(), 17);
  EXPECT_EQ(farben.first(), QStringLiteral("Schwarz"));
  EXPECT_EQ(farben[15], QStringLiteral("Weiß"));
  EXPECT_EQ(dialog.Color, QColor(0x12, 0x34, 0x56));
  // Confirmed unchanged, the window font comes back as it went in.
  EXPECT_EQ(dialog.Font.pixelSize(), 11);
  EXPECT_EQ(dialog.Font.family(), FensterSchrift().family());
}

TEST(Schriftdialog, CancellingKeepsWhatTheDialogObjectHeld) {
  TFontDialog dialog;
  dialog.Font = QFont(QStringLiteral("Liberation Sans"), 10);
  dialog.Color = Qt::black;
  const bool ok = Bedienen<TFontDialog>(dialog, &Interaktion::SchriftDialog, [&](QDialog& d) {
    ASSERT_TRUE(Farbwahl(d));
    // Index 3 and a new font are chosen only to show that the reject drops them.
    Farbwahl(d)->setCurrentIndex(3);
    Schriftwahl(d)->setCurrentFont(QFont(QStringLiteral("Liberation Mono"), 30));
    d.reject();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(dialog.Font, QFont(QStringLiteral("Liberation Sans"), 10));
  EXPECT_EQ(dialog.Color, QColor(Qt::black));
}

// The dialog finds Qt's script list as the font dialog's only combo box.
// Whatever it found must list Qt's writing systems in their enum's order,
// since the chosen index is taken for the writing system.
TEST(Schriftdialog, TheScriptListFoundIsQtsListOfWritingSystems) {
  TFontDialog dialog;
  dialog.Font = FensterSchrift();
  dialog.Schriftsystem = QFontDatabase::Greek;
  QStringList eintraege;
  const bool ok = Bedienen<TFontDialog>(dialog, &Interaktion::SchriftDialog, [&](QDialog& d) {
    ASSERT_TRUE(Schriftsystemwahl(d));
    for (int i = 0; i < Schriftsystemwahl(d)->count(); ++i)
      eintraege << Schriftsystemwahl(d)->itemText(i);
    // The index is set from the enum value, the same mapping the dialog uses to read the chosen
    // system back.
    Schriftsystemwahl(d)->setCurrentIndex(QFontDatabase::Cyrillic);
    Bestaetigen(d);
  });
  ASSERT_TRUE(ok);
  ASSERT_EQ(eintraege.size(), QFontDatabase::WritingSystemsCount);
  for (int i = 0; i < QFontDatabase::WritingSystemsCount; ++i) {
    const auto system = static_cast<QFontDatabase::WritingSystem>(i);
    EXPECT_EQ(eintraege[i], QFontDatabase::writingSystemName(system)) << i;
  }
  EXPECT_EQ(dialog.Schriftsystem, QFontDatabase::Cyrillic);
}

// The print dialog greys out Qt's range group, found by its object name.
// Found by its title instead, the group must be the same one, disabled,
// and hold the choices of pages.
TEST(Druckdialog, TheGroupGreyedOutIsThePrintRange) {
  QTemporaryDir verzeichnis;
  TPrintDialog dialog;
  dialog.Drucker().setOutputFormat(QPrinter::PdfFormat);
  dialog.Drucker().setOutputFileName(verzeichnis.filePath(QStringLiteral("x.pdf")));
  // The title is looked up through Qt's translation for the print dialog's context, so the
  // comparison holds in whichever language is loaded.
  const QString titel = QCoreApplication::translate("QPrintSettingsOutput", "Print range");
  Bedienen<TPrintDialog>(dialog, &Interaktion::DruckDialog, [&](QDialog& d) {
    QList<QGroupBox*> mitTitel;
    for (QGroupBox* gruppe : d.findChildren<QGroupBox*>())
      if (LabelText(gruppe->title()) == titel) mitTitel << gruppe;
    ASSERT_EQ(mitTitel.size(), 1) << titel.toStdString();
    QGroupBox* bereich = mitTitel.first();
    EXPECT_EQ(bereich, d.findChild<QGroupBox*>(QStringLiteral("gbPrintRange")));
    EXPECT_FALSE(bereich->isEnabled());
    int seitenwahlen = 0;
    for (QRadioButton* wahl : d.findChildren<QRadioButton*>())
      if (bereich->isAncestorOf(wahl)) ++seitenwahlen;
    // At least three radio buttons inside the group show that it holds page choices and is not
    // some other group with that title.
    EXPECT_GE(seitenwahlen, 3);
    d.reject();
  });
}

TEST(Druckdialog, OffersNoPageRangeAndKeepsTheChosenPrinter) {
  QTemporaryDir verzeichnis;
  TPrintDialog dialog;
  dialog.Drucker().setOutputFormat(QPrinter::PdfFormat);
  const QString datei = verzeichnis.filePath(QStringLiteral("x.pdf"));
  dialog.Drucker().setOutputFileName(datei);

  // Each flag starts as the opposite of its expected value, so a callback that never ran fails
  // every check below.
  bool bereich = true, selektion = true, seite = true, datei_ = false;
  int seitenwahlen = 0;
  const bool abgebrochen = !Bedienen<TPrintDialog>(
      dialog, &Interaktion::DruckDialog, [&](QDialog& d) {
        auto* druck = qobject_cast<QPrintDialog*>(&d);
        ASSERT_TRUE(druck);
        bereich = druck->testOption(QAbstractPrintDialog::PrintPageRange);
        selektion = druck->testOption(QAbstractPrintDialog::PrintSelection);
        seite = druck->testOption(QAbstractPrintDialog::PrintCurrentPage);
        datei_ = druck->testOption(QAbstractPrintDialog::PrintToFile);
        EXPECT_EQ(druck->printRange(), QAbstractPrintDialog::AllPages);
        // Qt still shows its page choices; none of them may be usable.
        for (QPushButton* knopf : d.findChildren<QPushButton*>())
          if (knopf->text().contains(QStringLiteral(">>"))) knopf->click();
        // The clicks may bring out more of the dialog; processing events lets those widgets appear
        // before the radio buttons are looked at.
        QApplication::processEvents();
        for (QRadioButton* wahl : d.findChildren<QRadioButton*>()) {
          const QString name = wahl->objectName();
          if (name == QStringLiteral("printAll")) {
            EXPECT_TRUE(wahl->isChecked());
          } else if (name == QStringLiteral("printRange") ||
                     name == QStringLiteral("pagesRadioButton") ||
                     name == QStringLiteral("printSelection") ||
                     name == QStringLiteral("printCurrentPage")) {
            // A choice counts as unusable if it is either disabled or hidden.
            EXPECT_FALSE(wahl->isEnabled() && wahl->isVisible()) << name.toStdString();
            ++seitenwahlen;
          }
        }
        auto* satz = d.findChild<QComboBox*>(QStringLiteral("pageSetCombo"));
        EXPECT_TRUE(satz && !satz->isEnabled());
        d.reject();
      });
  EXPECT_TRUE(abgebrochen);
  EXPECT_FALSE(bereich);
  EXPECT_FALSE(selektion);
  EXPECT_FALSE(seite);
  EXPECT_TRUE(datei_);
  EXPECT_EQ(seitenwahlen, 4);  // the dialog still has the widgets looked at

  // A second run, accepted without change, shows that the dialog keeps the PDF output and the file
  // name set before it.
  const bool ok = Bedienen<TPrintDialog>(dialog, &Interaktion::DruckDialog,
                                         [](QDialog& d) { d.accept(); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(dialog.Drucker().outputFormat(), QPrinter::PdfFormat);
  EXPECT_EQ(dialog.Drucker().outputFileName(), datei);
}

}  // namespace
}  // namespace umlautix
