/*
 * Prints Windows-1252 lines onto a paint device like a terminal, keeping a pen position x_/y_ in
 * device pixels. SchreibeZeile splits a line at control bytes, and Ausgeben draws the text between
 * them, breaking it where Passend finds it no longer fits. Zeilenende advances y_ and marks a page
 * as due, and FaelligeSeiteBeginnen turns that page only before the next output. Oeffnen must come
 * first, since writing does nothing while the painter is inactive.
 */
#include "Zeilendrucker.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPrinter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "Fehler.h"
#include "Windows1252.h"

namespace umlautix {

TZeilendrucker::TZeilendrucker(QPagedPaintDevice& geraet)
    : TZeilendrucker(geraet, [&geraet] { return geraet.newPage(); }) {}

// drucker_ is null when the device is no QPrinter; only Oeffnen uses it.
TZeilendrucker::TZeilendrucker(QPaintDevice& geraet, std::function<bool()> neueSeite)
    : geraet_(geraet), drucker_(dynamic_cast<QPrinter*>(&geraet)),
      neueSeite_(std::move(neueSeite)) {}

TZeilendrucker::~TZeilendrucker() { Schliessen(); }

void TZeilendrucker::Oeffnen() {
  if (geraet_.paintingActive()) throw PlattformFehler(QStringLiteral("Druckvorgang läuft"));
  if (drucker_) drucker_->setDocName(QString());
  if (!maler_.begin(&geraet_))
    throw PlattformFehler(QStringLiteral("Ausgewählter Drucker ist ungültig"));
  breite_ = geraet_.width();
  unten_ = geraet_.height();
  x_ = y_ = 0;
  textInZeile_ = seiteFaellig_ = false;
  // A font set before the job began is applied only now, since SchriftAnwenden skips an inactive
  // painter.
  SchriftAnwenden();
}

void TZeilendrucker::Schliessen() {
  if (maler_.isActive()) maler_.end();
}

void TZeilendrucker::SetSchrift(const QFont& bildschirmSchrift, const QColor& farbe) {
  qreal punkte = bildschirmSchrift.pointSizeF();
  if (punkte <= 0) {
    const QScreen* schirm = QGuiApplication::primaryScreen();
    const qreal dpi = schirm ? schirm->logicalDotsPerInchY() : 96.0;
    // A font sized in pixels reports no point size; 16 pixels at 96 dpi give 12 points.
    punkte = bildschirmSchrift.pixelSize() * 72.0 / dpi;
  }
  schrift_ = bildschirmSchrift;
  schrift_.setPointSize(std::max(1, qRound(punkte)));
  farbe_ = farbe;
  SchriftAnwenden();
}

void TZeilendrucker::SchriftAnwenden() {
  if (!maler_.isActive()) return;
  maler_.setFont(schrift_);
  maler_.setPen(farbe_);
  const QFontMetricsF metrik(maler_.font(), &geraet_);
  zeichenhoehe_ = std::ceil(metrik.height());
  aufstieg_ = metrik.ascent();
  tabulator_ = 8 * std::max<qreal>(1, metrik.averageCharWidth());
}

void TZeilendrucker::SchreibeZeile(std::string_view zeile) {
  if (!maler_.isActive()) return;
  // Split on the bytes, since turning the text into Qt's would make a
  // lone CR or LF a line break.
  size_t anfang = 0;
  for (size_t i = 0; i < zeile.size(); ++i) {
    const char c = zeile[i];
    // A carriage return only ends the piece before it and moves nothing.
    if (c != '\t' && c != '\f' && c != '\n' && c != '\r') continue;
    Ausgeben(AusWindows1252(zeile.substr(anfang, i - anfang)));
    anfang = i + 1;
    if (c == '\t') Tabulator();
    else if (c == '\f') Seitenvorschub();
    else if (c == '\n') Zeilenende();
  }
  Ausgeben(AusWindows1252(zeile.substr(anfang)));
  Zeilenende();
}

qsizetype TZeilendrucker::Passend(QStringView text, qreal platz) const {
  const QFontMetricsF metrik(maler_.font(), &geraet_);
  // Binary search: the prefix of length passt always fits and that of zuBreit never does, one past
  // the end standing for too wide; a result of 0 means not even one character fits.
  qsizetype passt = 0, zuBreit = text.size() + 1;
  while (zuBreit - passt > 1) {
    const qsizetype mitte = (passt + zuBreit) / 2;
    if (metrik.horizontalAdvance(text.left(mitte).toString()) <= platz) passt = mitte;
    else zuBreit = mitte;
  }
  return passt;
}

void TZeilendrucker::Ausgeben(QStringView text) {
  while (!text.isEmpty()) {
    FaelligeSeiteBeginnen();
    qsizetype n = Passend(text, breite_ - x_);
    if (n == 0) {
      if (x_ > 0) {
        Zeilenende();
        continue;
      }
      n = 1;  // a character wider than the page still gets printed
    }
    const QString stueck = text.left(n).toString();
    maler_.drawText(QPointF(x_, y_ + aufstieg_), stueck);
    textInZeile_ = true;
    x_ += QFontMetricsF(maler_.font(), &geraet_).horizontalAdvance(stueck);
    text = text.mid(n);
    if (!text.isEmpty()) Zeilenende();
  }
}

void TZeilendrucker::Zeilenende() {
  FaelligeSeiteBeginnen();
  x_ = 0;
  if (textInZeile_) {
    const qreal zeilenhoehe = zeichenhoehe_ + 2;
    y_ += zeilenhoehe;
    // With a character height of 20 and a page height of 100, text ending at y 60 moves y to 82,
    // leaving 18, which is less than 44, so a page is due.
    seiteFaellig_ = unten_ - y_ < 2 * zeilenhoehe;
  } else {
    y_ += zeichenhoehe_;
    seiteFaellig_ = unten_ - y_ < zeichenhoehe_ + 2;
  }
  textInZeile_ = false;
}

void TZeilendrucker::Tabulator() {
  // With tab stops 40 apart, x 39 goes to 80 and x 0 goes to 40.
  x_ = std::ceil((x_ + 2) / tabulator_) * tabulator_;
}

void TZeilendrucker::Seitenvorschub() {
  // A page that was due anyway is the new page the form feed asks for.
  seiteFaellig_ = true;
  FaelligeSeiteBeginnen();
  x_ = 0;
  textInZeile_ = false;
}

void TZeilendrucker::FaelligeSeiteBeginnen() {
  if (!seiteFaellig_) return;
  seiteFaellig_ = false;
  neueSeite_();
  y_ = 0;
}

}  // namespace umlautix
