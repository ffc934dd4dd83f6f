#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <functional>
#include <string_view>

class QPagedPaintDevice;
class QPaintDevice;
class QPrinter;

namespace umlautix {

// Text output onto the pages of a printer, written line by line like a
// terminal. The lines are laid out from the top-left corner of the
// printable area; the device starts new pages by itself and breaks a line
// that is wider than the page between two characters. Positions are in the
// device's pixels.
//
// A line with text advances by the text height + 2, an empty line by the
// character height. After a line with text a new page is due when less
// than twice that line's height is left; after an empty line when less
// than one line with text would still fit. A due page is begun only when
// something follows, so a job never ends with a blank sheet the text did
// not ask for.
//
// Within a line: a tab moves to the next multiple of eight average
// character widths (at least 2 pixels on), a form feed begins a new page, a
// line feed begins a new printed line, a carriage return prints nothing.
class TZeilendrucker {
 public:
  // A printer, a PDF writer, any paged device.
  explicit TZeilendrucker(QPagedPaintDevice& geraet);
  // Any surface; neueSeite turns the page.
  TZeilendrucker(QPaintDevice& geraet, std::function<bool()> neueSeite);
  // An open job is ended with what was written so far.
  ~TZeilendrucker();
  TZeilendrucker(const TZeilendrucker&) = delete;
  TZeilendrucker& operator=(const TZeilendrucker&) = delete;

  // Starts the job, on a printer with an empty document name. Throws when a
  // job on the device is still open or the device cannot be drawn on.
  void Oeffnen();
  // The screen font with its colour, for the whole job; the size is carried
  // over in whole points, converted from the screen's resolution to the
  // device's.
  void SetSchrift(const QFont& bildschirmSchrift, const QColor& farbe);
  // One line of Windows-1252 bytes, followed by a line end.
  void SchreibeZeile(std::string_view zeile);
  // Ends the job and hands it to the system.
  void Schliessen();

 private:
  void SchriftAnwenden();
  void Ausgeben(QStringView text);
  void Zeilenende();
  void Tabulator();
  void Seitenvorschub();
  void FaelligeSeiteBeginnen();
  qsizetype Passend(QStringView text, qreal platz) const;

  QPaintDevice& geraet_;
  QPrinter* drucker_;
  std::function<bool()> neueSeite_;
  QPainter maler_;
  QFont schrift_;
  QColor farbe_ = Qt::black;

  qreal breite_ = 0;
  qreal unten_ = 0;
  qreal zeichenhoehe_ = 0;
  qreal aufstieg_ = 0;
  qreal tabulator_ = 0;

  qreal x_ = 0;
  qreal y_ = 0;
  bool textInZeile_ = false;
  bool seiteFaellig_ = false;
};

}  // namespace umlautix
