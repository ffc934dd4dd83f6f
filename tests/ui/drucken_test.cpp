/*
 * Tests printing from the main window into a PDF file. Each test fills the text field, queues a
 * scripted answer for the print dialog in skript->drucken and triggers the Drucken action. It then
 * inspects the PDF through GedruckteZeilen, Seitenzahl and external poppler tools. The fixture
 * gives every test a fresh temporary directory with a target path inside it. Printed lines are
 * compared with the field's display lines, read back through Windows-1252. A dialog answer has to
 * be queued before the action that opens the dialog is triggered.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

#include "Hauptfenster.h"
#include "Pdf.h"
#include "Programm.h"
#include "Windows1252.h"
#include "Zeilendrucker.h"

namespace umlautix {
namespace {

using test::GedruckteZeilen;
using test::ProgrammTest;
using test::Seitenzahl;

// A paragraph long enough, and full of umlauts, to wrap over several display lines; tests convert
// it to Windows-1252 before it enters the field.
const char* const kAbsatz =
    "Über den Dächern der Altstadt zogen am frühen Morgen graue Wolken auf, während die Bäcker "
    "in der Gärtnerstraße schon längst ihre Öfen angeheizt hatten und der Duft von frischen "
    "Brötchen durch die schmalen Gassen wehte. Größere Lieferungen kamen erst später.";

class Drucken : public ProgrammTest {
 protected:
  void SetUp() override {
    ProgrammTest::SetUp();
    // A failed assertion here ends the test before pdf could name a path inside a directory that
    // was never created.
    ASSERT_TRUE(verzeichnis.isValid());
    pdf = verzeichnis.filePath(QStringLiteral("ausdruck.pdf"));
  }

  TMemo& Feld() { return *Programmfenster->TextFeld; }

  // The scripted print dialog: the user chooses printing into a PDF file,
  // in landscape so that every display line fits across the page.
  void DruckenInDatei(const QString& datei, bool bestaetigen = true) {
    // The lambda copies datei and bestaetigen because it runs later, when the Drucken action opens
    // the dialog; returning false stands for Cancel and leaves the printer settings as they were.
    skript->drucken.push_back([datei, bestaetigen](TPrintDialog& d) {
      if (!bestaetigen) return false;
      d.Drucker().setOutputFormat(QPrinter::PdfFormat);
      d.Drucker().setOutputFileName(datei);
      d.Drucker().setPageOrientation(QPageLayout::Landscape);
      return true;
    });
  }

  // The display lines as the field shows them now.
  QStringList Anzeigezeilen() {
    // Pending events are processed first, so the line layout reflects the latest text, font and
    // alignment before the lines are read.
    Ereignisse();
    QStringList zeilen;
    for (int i = 0; i < Feld().ZeilenAnzahl(); ++i) {
      // Each line is decoded from Windows-1252 and loses its trailing blanks; lines left empty,
      // such as the blank line between paragraphs, are skipped, so the list holds only visible
      // text in display order.
      QString zeile = AusWindows1252(Feld().EineZeile(i));
      while (zeile.endsWith(u' ')) zeile.chop(1);
      if (!zeile.isEmpty()) zeilen << zeile;
    }
    return zeilen;
  }

  QTemporaryDir verzeichnis;
  QString pdf;
};

TEST_F(Drucken, EveryDisplayLineIsPrintedLeftAlignedInOrder) {
  const std::string absatz = NachWindows1252(QString::fromUtf8(kAbsatz));
  // Two copies of the paragraph around a blank line and a short line, all with CRLF breaks, give
  // several wrapped lines on screen.
  Feld().ErsetzeGanzenText(absatz + "\r\n\r\nKurz.\r\n" + absatz + "\r\n");
  // Right alignment changes only the screen; since trailing blanks are trimmed, comparing the text
  // shows that the printout keeps the same wrapping line by line.
  Programmfenster->Rechtsbuendig->trigger();
  const QStringList zeilen = Anzeigezeilen();
  ASSERT_GE(zeilen.size(), 5);  // the paragraphs are wrapped on screen

  DruckenInDatei(pdf);
  Programmfenster->Drucken->trigger();

  EXPECT_EQ(skript->protokoll, QStringList{"Drucken"});
  EXPECT_EQ(GedruckteZeilen(pdf), zeilen);
  EXPECT_EQ(Seitenzahl(pdf), 1);
  // After the job the printer carries no document name.
  EXPECT_TRUE(Programmfenster->DialogDrucken.Drucker().docName().isEmpty());
}

TEST_F(Drucken, APrintoutInTheFieldsNewFontAndColour) {
  Feld().ErsetzeGanzenText(NachWindows1252(QString::fromUtf8(kAbsatz)));
  QFont schrift(QStringLiteral("Liberation Serif"), 14);
  schrift.setBold(true);
  // The scripted font dialog answers with bold Liberation Serif 14 in pure red, and the printout
  // must use both.
  skript->schrift.push_back([schrift](TFontDialog& d) {
    d.Font = schrift;
    d.Color = QColor(0xFF, 0, 0);
    return true;
  });
  Programmfenster->Schriftart->trigger();
  const QStringList zeilen = Anzeigezeilen();

  DruckenInDatei(pdf);
  Programmfenster->Drucken->trigger();

  EXPECT_EQ(GedruckteZeilen(pdf), zeilen);
  // pdffonts lists the fonts in the PDF, so the bold face has to appear by name.
  const QString schriften = test::ProgrammAusgabe(QStringLiteral("pdffonts"), {pdf});
  EXPECT_TRUE(schriften.contains(QStringLiteral("LiberationSerif-Bold"))) << schriften.toStdString();

  const QString bild = verzeichnis.filePath(QStringLiteral("seite"));
  // Renders the page at 40 dpi into seite.png; -singlefile keeps the page number out of the file
  // name.
  test::ProgrammAusgabe(QStringLiteral("pdftoppm"), {"-r", "40", "-png", "-singlefile", pdf, bild});
  const QImage seite(bild + QStringLiteral(".png"));
  ASSERT_FALSE(seite.isNull());
  int rot = 0, anderesDunkel = 0;
  for (int y = 0; y < seite.height(); ++y)
    for (int x = 0; x < seite.width(); ++x) {
      const QColor c = seite.pixelColor(x, y);
      // A pixel such as (200,40,40) counts as red; one such as (30,30,30) counts as other dark,
      // which would mean text drawn in a colour other than the chosen red.
      if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++rot;
      else if (c.red() < 90 && c.green() < 90 && c.blue() < 90) ++anderesDunkel;
    }
  // More than 50 red pixels shows that text was drawn at all.
  EXPECT_GT(rot, 50);
  EXPECT_EQ(anderesDunkel, 0);
}

TEST_F(Drucken, CancellingTheDialogPrintsNothing) {
  Feld().ErsetzeGanzenText("Text");
  DruckenInDatei(pdf, false);
  Programmfenster->Drucken->trigger();
  EXPECT_EQ(skript->protokoll, QStringList{"Drucken"});
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(Drucken, AnEmptyTextStillPrintsOneEmptyPage) {
  DruckenInDatei(pdf);
  Programmfenster->Drucken->trigger();
  EXPECT_EQ(Seitenzahl(pdf), 1);
  EXPECT_TRUE(GedruckteZeilen(pdf).isEmpty());
}

TEST_F(Drucken, TheNextDialogShowsThePrinterAndSettingsChosenLast) {
  Feld().ErsetzeGanzenText("eins");
  DruckenInDatei(pdf);
  Programmfenster->Drucken->trigger();
  QString vorgefunden;
  QPageLayout::Orientation lage = QPageLayout::Portrait;
  // This answer captures by reference and returns false, so it only reads the printer state the
  // first print left behind and prints nothing.
  skript->drucken.push_back([&](TPrintDialog& d) {
    vorgefunden = d.Drucker().outputFileName();
    lage = d.Drucker().pageLayout().orientation();
    return false;
  });
  Programmfenster->Drucken->trigger();
  EXPECT_EQ(vorgefunden, pdf);
  EXPECT_EQ(lage, QPageLayout::Landscape);
}

TEST_F(Drucken, PrinterFailuresAreShownAndLeaveTheDocumentAlone) {
  Feld().ErsetzeGanzenText("bleibt");
  Feld().SetSelektion(1, 3);

  // The subdirectory does not exist, so the PDF cannot be written and the printer reports itself
  // invalid.
  const QString unerreichbar = verzeichnis.filePath(QStringLiteral("fehlt/ausdruck.pdf"));
  DruckenInDatei(unerreichbar);
  Programmfenster->Drucken->trigger();

  EXPECT_EQ(skript->protokoll,
            (QStringList{"Drucken", "Fehler: Ausgewählter Drucker ist ungültig."}));

  // A job that is still open on the printer when the dialog is confirmed.
  skript->protokoll.clear();
  Programmfenster->DialogDrucken.Drucker().setOutputFileName(pdf);
  // A second line printer opened on the dialog's own printer keeps a job running while the Drucken
  // command is confirmed, which must be refused with "Druckvorgang läuft".
  TZeilendrucker offen(Programmfenster->DialogDrucken.Drucker());
  offen.Oeffnen();
  DruckenInDatei(verzeichnis.filePath(QStringLiteral("zweiter.pdf")));
  Programmfenster->Drucken->trigger();
  offen.Schliessen();
  EXPECT_EQ(skript->protokoll, (QStringList{"Drucken", "Fehler: Druckvorgang läuft."}));

  // Neither failure may leave a file behind, change the text or move the selection.
  EXPECT_FALSE(QFile::exists(unerreichbar));
  EXPECT_FALSE(QFile::exists(verzeichnis.filePath(QStringLiteral("zweiter.pdf"))));
  EXPECT_EQ(Feld().GanzerText(), "bleibt");
  EXPECT_EQ(Feld().SelStart(), 1);
  EXPECT_EQ(Feld().SelLength(), 3);
}

}  // namespace
}  // namespace umlautix
