/*
 * Tests TZeilendrucker, which prints lines of Windows-1252 text after Oeffnen and SetSchrift and
 * ends the job with Schliessen. Most tests print onto Seiten, a paint device at 600 dots per inch
 * whose engine Aufzeichnung draws nothing and records each text item with its page, baseline
 * point, font and pen colour. The page-turn callback passed to the printer only advances that page
 * counter. Expected positions come from Masse, the font's metrics on that device, so line advance,
 * page breaks, wrapping, tab stops and control characters are checked without fixed font numbers.
 * The last group prints through a QPrinter into a PDF file and reads its pages back.
 */
#include "Zeilendrucker.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <cmath>
#include <string>
#include <vector>

#include "Fehler.h"
#include "Pdf.h"
#include "Schriften.h"
#include "Windows1252.h"

namespace umlautix {
namespace {

using test::Seitenzahl;
using test::SeitenText;

// What was drawn: the page (from 0), the start of the baseline, the text,
// the font and the pen.
struct Gezeichnet {
  int seite;
  // The start of the baseline, so the top of a line is the y value minus the font's ascent.
  QPointF punkt;
  QString text;
  QFont schrift;
  QColor farbe;
};

class Aufzeichnung : public QPaintEngine {
 public:
  // Claiming every feature leads QPainter to hand all drawing to this engine instead of emulating
  // features itself.
  Aufzeichnung() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  // Underlines come as shapes; the base class would pass them to and fro.
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPath(const QPainterPath&) override {}
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    // The colour is read from the painter's pen at draw time, so it is the colour SetSchrift gave.
    gezeichnet.push_back({seite, p, item.text(), item.font(), painter()->pen().color()});
  }
  Type type() const override { return QPaintEngine::User; }

  // The page being printed, from 0; only Seiten::NeueSeite advances it.
  int seite = 0;
  std::vector<Gezeichnet> gezeichnet;
};

// A page of the given printable size at 600 dots per inch that records
// every text drawn on it.
class Seiten : public QPaintDevice {
 public:
  Seiten(int breite, int hoehe) : breite_(breite), hoehe_(hoehe) {}
  // paintEngine is const, which is why motor is declared mutable.
  QPaintEngine* paintEngine() const override { return &motor; }
  // Turning the page only counts it and reports success.
  bool NeueSeite() {
    ++motor.seite;
    return true;
  }
  const std::vector<Gezeichnet>& Liste() const { return motor.gezeichnet; }

  mutable Aufzeichnung motor;

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return breite_;
      case PdmHeight: return hoehe_;
      // Millimetres from dots at 600 per inch: dots / 600 × 25.4, written as × 254 / 6000; 4000
      // dots give 169 mm.
      case PdmWidthMM: return breite_ * 254 / 6000;
      case PdmHeightMM: return hoehe_ * 254 / 6000;
      // Physical and logical resolution are the same, so fonts are measured at the same 600 dpi
      // that pages are laid out in.
      case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 600;
      case PdmNumColors: return 1 << 24;
      case PdmDepth: return 32;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  int breite_, hoehe_;
};

const QFont& Druckschrift() {
  // Built once on first use and shared by every test that prints in the default font.
  static const QFont schrift(QStringLiteral("Liberation Sans"), 8);
  return schrift;
}

// The printer font's metrics on a 600 dpi page.
struct Masse {
  qreal zeichenhoehe;  // an empty line
  qreal zeile;         // a line with text
  qreal aufstieg;
  explicit Masse(const QFont& schrift) {
    // The metrics are taken on a Seiten, so they are in the same 600 dpi dots as the recorded
    // positions.
    Seiten muster(100, 100);
    const QFontMetricsF metrik(schrift, &muster);
    // An empty line advances by the font height rounded up, a line with text by two dots more; a
    // height of 97.4 would give 98 and 100.
    zeichenhoehe = std::ceil(metrik.height());
    zeile = zeichenhoehe + 2;
    aufstieg = metrik.ascent();
  }
};

// Writes the lines in the printer font and returns what was drawn.
std::vector<Gezeichnet> Drucken(Seiten& seiten, const std::vector<std::string>& zeilen,
                                const QFont& schrift = Druckschrift()) {
  // Each call needs a fresh Seiten, because its list keeps every item drawn on it and the whole
  // list is returned.
  TZeilendrucker drucker(seiten, [&] { return seiten.NeueSeite(); });
  drucker.Oeffnen();
  drucker.SetSchrift(schrift, Qt::black);
  for (const auto& z : zeilen) drucker.SchreibeZeile(z);
  drucker.Schliessen();
  return seiten.Liste();
}

// Turns test text into the Windows-1252 bytes SchreibeZeile takes.
std::string Text(const QString& s) { return NachWindows1252(s); }

TEST(Zeilendrucker, LinesWithTextAndEmptyLinesAdvanceByTheirHeights) {
  const Masse m(Druckschrift());
  Seiten seiten(4000, 6000);
  // Empty lines draw nothing, so only the four lines with text are recorded.
  const auto gezeichnet = Drucken(seiten, {"eins", "", "zwei", "", "", "drei", "vier"});
  struct Erwartet {
    const char* text;
    qreal oben;
  };
  const Erwartet erwartet[] = {
      {"eins", 0},
      {"zwei", m.zeile + m.zeichenhoehe},
      {"drei", 2 * m.zeile + 3 * m.zeichenhoehe},
      {"vier", 3 * m.zeile + 3 * m.zeichenhoehe},
  };
  ASSERT_EQ(gezeichnet.size(), std::size(erwartet));
  for (size_t i = 0; i < gezeichnet.size(); ++i) {
    EXPECT_EQ(gezeichnet[i].text, QString::fromUtf8(erwartet[i].text));
    EXPECT_EQ(gezeichnet[i].seite, 0);
    EXPECT_DOUBLE_EQ(gezeichnet[i].punkt.x(), 0) << erwartet[i].text;
    EXPECT_NEAR(gezeichnet[i].punkt.y() - m.aufstieg, erwartet[i].oben, 0.01) << erwartet[i].text;
  }
}

TEST(Zeilendrucker, ANewPageBeginsWhenLessThanTwiceTheLineHeightIsLeft) {
  const Masse m(Druckschrift());
  struct Fall {
    qreal hoehe;
    int zeilenJeSeite;
  };
  // A line is drawn where it stands only while at least two line heights are left below its top.
  // On a page ten and a half lines high, 1.5 lines remain after nine lines, so nine fit per page.
  const Fall faelle[] = {
      {10 * m.zeile + m.zeile / 2, 9},
      {10 * m.zeile, 9},  // exactly two lines left: still room
      {10 * m.zeile - 1, 8},
      {3 * m.zeile, 2},
  };
  for (const auto& fall : faelle) {
    Seiten seiten(4000, static_cast<int>(fall.hoehe));
    std::vector<std::string> zeilen;
    for (int i = 0; i < 25; ++i) zeilen.push_back("Zeile " + std::to_string(i));
    const auto gezeichnet = Drucken(seiten, zeilen);
    ASSERT_EQ(gezeichnet.size(), zeilen.size());
    for (int i = 0; i < 25; ++i) {
      const int n = fall.zeilenJeSeite;
      // Line i is on page i / n, at (i % n) line heights from the top.
      EXPECT_EQ(gezeichnet[i].seite, i / n) << "Zeile " << i << ", Seitenhöhe " << fall.hoehe;
      EXPECT_NEAR(gezeichnet[i].punkt.y() - m.aufstieg, (i % n) * m.zeile, 0.01)
          << "Zeile " << i << ", Seitenhöhe " << fall.hoehe;
    }
  }
}

TEST(Zeilendrucker, APageThatIsFullAtTheEndOfTheJobLeavesNoBlankSheet) {
  const Masse m(Druckschrift());
  Seiten seiten(4000, static_cast<int>(10 * m.zeile));
  // Nine lines fill a page ten lines high, as in the paging test.
  std::vector<std::string> zeilen(9, "voll");
  Drucken(seiten, zeilen);
  // No page was turned: the page turn comes only when a further line needs it, and Schliessen does
  // not start one.
  EXPECT_EQ(seiten.motor.seite, 0);
}

TEST(Zeilendrucker, ALineAfterEmptyLinesAlwaysFitsOnItsPage) {
  const Masse m(Druckschrift());
  const int hoehe = static_cast<int>(10 * m.zeile);
  // Empty lines advance by the shorter height, so 0 to 30 of them leave the text line at many
  // different distances from the page bottom.
  for (int leer = 0; leer <= 30; ++leer) {
    Seiten seiten(4000, hoehe);
    std::vector<std::string> zeilen(static_cast<size_t>(leer), "");
    zeilen.push_back("Text");
    const auto gezeichnet = Drucken(seiten, zeilen);
    ASSERT_EQ(gezeichnet.size(), 1u);
    const qreal oben = gezeichnet[0].punkt.y() - m.aufstieg;
    // However many empty lines came before, the text line's bottom stays within the page.
    EXPECT_LE(oben + m.zeile, hoehe) << leer << " leere Zeilen";
    // As long as the line still fits below the empty lines it stays there.
    if (leer * m.zeichenhoehe + m.zeile <= hoehe) {
      EXPECT_EQ(gezeichnet[0].seite, 0) << leer << " leere Zeilen";
      EXPECT_NEAR(oben, leer * m.zeichenhoehe, 0.01) << leer << " leere Zeilen";
    } else {
      EXPECT_GE(gezeichnet[0].seite, 1) << leer << " leere Zeilen";
    }
  }
}

TEST(Zeilendrucker, AnOverWideLineBreaksBetweenCharactersAtTheLastThatFits) {
  const Masse m(Druckschrift());
  const int breite = 1500;
  Seiten seiten(breite, 20000);
  const QString zeile = QStringLiteral(
      "Über die Straße gingen fünf Männer mit großen Hüten und Überzügen, "
      "während Kinder auf den Bürgersteigen Kreide-Bilder malten.");
  // The line after the wide one shows where the wrapped pieces end.
  const auto gezeichnet = Drucken(seiten, {Text(zeile), "danach"});
  const QFontMetricsF metrik(Druckschrift(), &seiten);
  ASSERT_GE(gezeichnet.size(), 4u);

  QString zusammen;
  // Every recorded item except the last, "danach", is a piece of the wide line.
  for (size_t i = 0; i + 1 < gezeichnet.size(); ++i) {
    const auto& teil = gezeichnet[i];
    zusammen += teil.text;
    EXPECT_DOUBLE_EQ(teil.punkt.x(), 0);
    EXPECT_NEAR(teil.punkt.y() - m.aufstieg, static_cast<qreal>(i) * m.zeile, 0.01);
    // No piece is wider than the page.
    EXPECT_LE(metrik.horizontalAdvance(teil.text), breite) << teil.text.toStdString();
    // Every piece but the line's last is as long as fits: one character
    // more would be too wide.
    if (i + 2 < gezeichnet.size()) {
      // After this piece is added, zusammen.size() is the index of the first character of the next
      // piece, so this appends exactly the character the break moved on.
      const QString mitNaechstem = teil.text + zeile.at(zusammen.size());
      EXPECT_GT(metrik.horizontalAdvance(mitNaechstem), breite) << teil.text.toStdString();
    }
  }
  EXPECT_EQ(zusammen, zeile);  // nothing cut off
  EXPECT_EQ(gezeichnet.back().text, QStringLiteral("danach"));
  // "danach" starts one line below the last piece.
  EXPECT_NEAR(gezeichnet.back().punkt.y() - m.aufstieg,
              static_cast<qreal>(gezeichnet.size() - 1) * m.zeile, 0.01);
}

TEST(Zeilendrucker, ControlCharactersWithinALine) {
  // In a monospaced face eight characters are exactly one tab stop wide.
  const QFont mono(QStringLiteral("Liberation Mono"), 8);
  const Masse m(mono);
  Seiten muster(100, 100);
  // A tab stop is eight average character widths; in a monospaced face that must equal eight
  // advances of "a", which the assertion checks.
  const qreal tab = 8 * QFontMetricsF(mono, &muster).averageCharWidth();
  const qreal zeichen = QFontMetricsF(mono, &muster).horizontalAdvance(u'a');
  ASSERT_NEAR(8 * zeichen, tab, 0.01);

  struct Teil {
    const char* text;
    int seite;
    qreal x;
    qreal oben;
  };
  struct Fall {
    const char* zeile;
    std::vector<Teil> teile;
  };
  const Fall faelle[] = {
      {"a\tb", {{"a", 0, 0, 0}, {"b", 0, tab, 0}}},
      {"\tb", {{"b", 0, tab, 0}}},
      {"\t\tb", {{"b", 0, 2 * tab, 0}}},
      {"abcdefg\tb", {{"abcdefg", 0, 0, 0}, {"b", 0, tab, 0}}},
      // At the stop itself a tab still moves on to the next one.
      {"abcdefgh\tb", {{"abcdefgh", 0, 0, 0}, {"b", 0, 2 * tab, 0}}},
      {"eins\nzwei", {{"eins", 0, 0, 0}, {"zwei", 0, 0, m.zeile}}},
      {"\nzwei", {{"zwei", 0, 0, m.zeichenhoehe}}},
      {"ei\rns", {{"ei", 0, 0, 0}, {"ns", 0, 2 * zeichen, 0}}},
      {"eins\fzwei", {{"eins", 0, 0, 0}, {"zwei", 1, 0, 0}}},
      {"\f\fzwei", {{"zwei", 2, 0, 0}}},
  };
  for (const auto& fall : faelle) {
    Seiten seiten(4000, 6000);
    // "danach" is printed after each case to see where the line end leaves the position.
    const auto gezeichnet = Drucken(seiten, {fall.zeile, "danach"}, mono);
    ASSERT_EQ(gezeichnet.size(), fall.teile.size() + 1) << fall.zeile;
    for (size_t i = 0; i < fall.teile.size(); ++i) {
      const Teil& t = fall.teile[i];
      EXPECT_EQ(gezeichnet[i].text, QString::fromUtf8(t.text)) << fall.zeile;
      EXPECT_EQ(gezeichnet[i].seite, t.seite) << fall.zeile;
      EXPECT_NEAR(gezeichnet[i].punkt.x(), t.x, 0.01) << fall.zeile << " / " << t.text;
      EXPECT_NEAR(gezeichnet[i].punkt.y() - m.aufstieg, t.oben, 0.01) << fall.zeile;
    }
    // The line end after the control characters: one more line down.
    const auto& letzter = fall.teile.back();
    EXPECT_EQ(gezeichnet.back().seite, letzter.seite) << fall.zeile;
    // The next line starts one line height below the last part's top, on the same page.
    EXPECT_NEAR(gezeichnet.back().punkt.y() - m.aufstieg, letzter.oben + m.zeile, 0.01)
        << fall.zeile;
  }
}

TEST(Zeilendrucker, ATabMovesAtLeastTwoPixels) {
  QFont mono(QStringLiteral("Liberation Mono"), 8);
  Seiten muster(100, 100);
  // The stops are computed from the plain font; letter spacing changes the text's width, and the
  // later assertion shows it leaves the stops where they were.
  const qreal tab = 8 * QFontMetricsF(mono, &muster).averageCharWidth();
  // Eight characters less than two pixels short of the first stop, by a
  // little less room between the letters.
  const auto breite = [&] {
    return QFontMetricsF(mono, &muster).horizontalAdvance(QStringLiteral("abcdefgh"));
  };
  mono.setLetterSpacing(QFont::AbsoluteSpacing, -0.1);
  // If the unspaced eight characters are exactly one stop wide, this is the width removed per unit
  // of spacing, so spacing -1/jeEinheit leaves the text about one dot short of the stop, which the
  // two assertions bound.
  const qreal jeEinheit = (tab - breite()) / 0.1;
  ASSERT_GT(jeEinheit, 0);
  mono.setLetterSpacing(QFont::AbsoluteSpacing, -1.0 / jeEinheit);
  ASSERT_GT(breite(), tab - 2);
  ASSERT_LT(breite(), tab - 0.1);
  ASSERT_NEAR(8 * QFontMetricsF(mono, &muster).averageCharWidth(), tab, 0.01);
  Seiten seiten(4000, 6000);
  const auto gezeichnet = Drucken(seiten, {"abcdefgh\tb"}, mono);
  ASSERT_EQ(gezeichnet.size(), 2u);
  // Less than two dots before a stop, the tab moves on to the stop after it.
  EXPECT_NEAR(gezeichnet[1].punkt.x(), 2 * tab, 0.01);
}

TEST(Zeilendrucker, ATabBeyondTheRightEdgeContinuesOnTheNextLine) {
  const QFont mono(QStringLiteral("Liberation Mono"), 8);
  const Masse m(mono);
  Seiten muster(100, 100);
  const qreal tab = 8 * QFontMetricsF(mono, &muster).averageCharWidth();
  // The page is two stops and ten dots wide, so a third stop would lie beyond the right edge.
  Seiten seiten(static_cast<int>(2 * tab + 10), 6000);
  // "a" is drawn, the first two tabs go to the two stops, and the third would pass the edge.
  const auto gezeichnet = Drucken(seiten, {"a\t\t\tb"}, mono);
  ASSERT_EQ(gezeichnet.size(), 2u);
  EXPECT_EQ(gezeichnet[1].text, QStringLiteral("b"));
  EXPECT_DOUBLE_EQ(gezeichnet[1].punkt.x(), 0);
  // "b" starts the next line at its left edge.
  EXPECT_NEAR(gezeichnet[1].punkt.y() - m.aufstieg, m.zeile, 0.01);
}

TEST(Zeilendrucker, AFormFeedOnAPageThatIsDueAnywayStartsOnlyThatPage) {
  const Masse m(Druckschrift());
  Seiten seiten(4000, static_cast<int>(10 * m.zeile));
  std::vector<std::string> zeilen(9, "voll");  // the tenth line would begin page 2
  zeilen.push_back("\fneu");
  const auto gezeichnet = Drucken(seiten, zeilen);
  // All ten lines are drawn and nothing else.
  ASSERT_EQ(gezeichnet.size(), 10u);
  EXPECT_EQ(gezeichnet.back().text, QStringLiteral("neu"));
  // The form feed only begins the page that was due anyway, so "neu" is on the second page rather
  // than a third.
  EXPECT_EQ(gezeichnet.back().seite, 1);
  EXPECT_NEAR(gezeichnet.back().punkt.y() - m.aufstieg, 0, 0.01);
}

TEST(Zeilendrucker, TheScreenFontIsCarriedOverInWholePointsWithStyleAndColour) {
  const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
  // Converts points to screen pixels at the screen's logical dpi.
  const auto pixel = [dpi](qreal punkte) { return qRound(punkte * dpi / 72); };
  struct Fall {
    QFont bildschirm;
    int punkte;
  };
  QFont fensterschrift = FensterSchrift();
  QFont fettKursiv(QStringLiteral("Liberation Serif"), 12);
  fettKursiv.setBold(true);
  fettKursiv.setItalic(true);
  fettKursiv.setUnderline(true);
  QFont pixelGross(QStringLiteral("Liberation Mono"));
  pixelGross.setPixelSize(pixel(20.4));
  QFont bruchteil(QStringLiteral("Liberation Sans"));
  bruchteil.setPointSizeF(9.6);
  const Fall faelle[] = {
      {fensterschrift, qRound(11 * 72 / dpi)},
      {fettKursiv, 12},
      {pixelGross, qRound(pixel(20.4) * 72 / dpi)},
      {bruchteil, 10},
  };
  for (const auto& fall : faelle) {
    Seiten seiten(4000, 6000);
    TZeilendrucker drucker(seiten, [&] { return seiten.NeueSeite(); });
    drucker.Oeffnen();
    drucker.SetSchrift(fall.bildschirm, QColor(0x80, 0, 0x80));
    drucker.SchreibeZeile("Muster");
    drucker.Schliessen();
    ASSERT_EQ(seiten.Liste().size(), 1u);
    const auto& g = seiten.Liste().front();
    const QString name = fall.bildschirm.toString();
    EXPECT_EQ(g.schrift.pointSize(), fall.punkte) << name.toStdString();
    // The pixel height belongs to the printer's 600 dpi.
    EXPECT_NEAR(QFontInfo(g.schrift).pixelSize(), fall.punkte * 600 / 72.0, 1) << name.toStdString();
    EXPECT_EQ(g.schrift.family(), fall.bildschirm.family());
    EXPECT_EQ(g.schrift.bold(), fall.bildschirm.bold());
    EXPECT_EQ(g.schrift.italic(), fall.bildschirm.italic());
    EXPECT_EQ(g.schrift.underline(), fall.bildschirm.underline());
    EXPECT_EQ(g.farbe, QColor(0x80, 0, 0x80));
  }
}

TEST(Zeilendrucker, AJobOnADeviceThatIsStillPrintingIsRefused) {
  Seiten seiten(4000, 6000);
  TZeilendrucker erster(seiten, [&] { return seiten.NeueSeite(); });
  erster.Oeffnen();
  TZeilendrucker zweiter(seiten, [&] { return seiten.NeueSeite(); });
  // A second job on the same device is refused while the first is open.
  try {
    zweiter.Oeffnen();
    FAIL() << "kein Fehler";
  } catch (const PlattformFehler& f) {
    EXPECT_EQ(f.Meldung(), QStringLiteral("Druckvorgang läuft"));
  }
  // The refusal leaves the first job usable, and its line is the only item recorded.
  erster.SchreibeZeile("geht weiter");
  erster.Schliessen();
  EXPECT_EQ(seiten.Liste().size(), 1u);
}

// --- On a real printer writing a PDF file ---------------------------------


class PdfDrucker : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(verzeichnis.isValid());
    // The file lies in the temporary directory, which is removed with the fixture.
    pdf = verzeichnis.filePath(QStringLiteral("druck.pdf"));
    drucker.setOutputFormat(QPrinter::PdfFormat);
    drucker.setOutputFileName(pdf);
    drucker.setPageSize(QPageSize(QPageSize::A4));
  }
  QTemporaryDir verzeichnis;
  QString pdf;
  // HighResolution gives the printer its device resolution, so positions and metrics are in
  // printer dots.
  QPrinter drucker{QPrinter::HighResolution};
};

TEST_F(PdfDrucker, AnEmptyJobGivesOneEmptyPage) {
  TZeilendrucker zeilen(drucker);
  zeilen.Oeffnen();
  zeilen.Schliessen();
  EXPECT_EQ(Seitenzahl(pdf), 1);
  // The one page has no text, whether the page list is empty or its first entry is.
  EXPECT_TRUE(SeitenText(pdf).empty() || SeitenText(pdf).front().isEmpty());
}

TEST_F(PdfDrucker, LinesArePrintedInOrderAndPagedByTheRule) {
  TZeilendrucker zeilen(drucker);
  zeilen.Oeffnen();
  zeilen.SetSchrift(FensterSchrift(), Qt::black);
  std::vector<QString> geschrieben;
  for (int i = 0; i < 150; ++i) {
    geschrieben.push_back(QStringLiteral("Zeile %1: Grüße aus Köln, Maß für Maß").arg(i));
    zeilen.SchreibeZeile(NachWindows1252(geschrieben.back()));
  }
  zeilen.Schliessen();

  QFont druckschrift = FensterSchrift();
  // The window font in whole points at the screen's dpi, as the printer converts it.
  druckschrift.setPointSize(qRound(11 * 72 / QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
  // The text-line height as in Masse, measured on the printer's device.
  const qreal zeile = std::ceil(QFontMetricsF(druckschrift, &drucker).height()) + 2;
  // By the two-line rule one line fewer fits than the page's height in lines: a page 60 lines high
  // takes 59.
  const int jeSeite = static_cast<int>(std::floor(drucker.height() / zeile)) - 1;
  // Rounded up, so a last partly filled page is counted.
  const int seitenzahl = (150 + jeSeite - 1) / jeSeite;
  ASSERT_GT(seitenzahl, 1);
  EXPECT_EQ(Seitenzahl(pdf), seitenzahl);

  const auto seiten = SeitenText(pdf);
  ASSERT_EQ(static_cast<int>(seiten.size()), seitenzahl);
  size_t naechste = 0;
  for (size_t s = 0; s < seiten.size(); ++s) {
    // Each page holds jeSeite lines, the last one whatever remains.
    EXPECT_EQ(seiten[s].size(), std::min<size_t>(jeSeite, 150 - naechste)) << "Seite " << s;
    for (const QString& gedruckt : seiten[s]) {
      ASSERT_LT(naechste, geschrieben.size());
      EXPECT_EQ(gedruckt, geschrieben[naechste++]);
    }
  }
  EXPECT_EQ(naechste, geschrieben.size());
}

TEST_F(PdfDrucker, ThePrintJobHasNoDocumentName) {
  drucker.setDocName(QStringLiteral("alt"));
  TZeilendrucker zeilen(drucker);
  zeilen.Oeffnen();
  zeilen.SchreibeZeile("x");
  zeilen.Schliessen();
  EXPECT_TRUE(drucker.docName().isEmpty());
  // The document name is also checked in the PDF's metadata as pdfinfo reports it.
  const QString info = test::ProgrammAusgabe(QStringLiteral("pdfinfo"), {pdf});
  EXPECT_FALSE(info.contains(QStringLiteral("alt"))) << info.toStdString();
}

TEST_F(PdfDrucker, APrinterThatCannotBeOpenedForDrawingIsInvalid) {
  // The subdirectory does not exist, so the PDF file cannot be created.
  drucker.setOutputFileName(verzeichnis.filePath(QStringLiteral("fehlt/druck.pdf")));
  TZeilendrucker zeilen(drucker);
  try {
    zeilen.Oeffnen();
    FAIL() << "kein Fehler";
  } catch (const PlattformFehler& f) {
    EXPECT_EQ(f.Meldung(), QStringLiteral("Ausgewählter Drucker ist ungültig"));
  }
  // After the refused Oeffnen, the later calls do not throw, and no file is created.
  zeilen.SchreibeZeile("nichts");
  zeilen.Schliessen();
  EXPECT_FALSE(QFile::exists(verzeichnis.filePath(QStringLiteral("fehlt/druck.pdf"))));
}

}  // namespace
}  // namespace umlautix
