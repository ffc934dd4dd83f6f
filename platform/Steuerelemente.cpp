/*
 * Turns stored captions into the text a label shows, and implements labels, pictures and push
 * buttons placed at fixed coordinates. Their OnClick, OnMouseEnter and OnMouseLeave handlers run
 * through Ausfuehren, after Qt's own event handling and only when set. TLabel keeps the text it
 * was given as its caption, shows a converted copy and resizes itself after every change of text.
 */
#include "Steuerelemente.h"

#include <QMouseEvent>
#include <QPixmap>

#include "Ausfuehren.h"

namespace umlautix {

// Every "&" is dropped except that "&&" yields one "&", and CR becomes LF: "Speichern &&
// &Beenden\r" shows as "Speichern & Beenden" followed by a line break; a trailing lone "&" simply
// vanishes.
QString LabelText(const QString& gespeichert) {
  QString text;
  text.reserve(gespeichert.size());
  for (qsizetype i = 0; i < gespeichert.size(); ++i) {
    const QChar c = gespeichert[i];
    if (c == u'&') {
      if (i + 1 < gespeichert.size() && gespeichert[i + 1] == u'&') {
        text += u'&';
        // Skips the second ampersand so that it cannot be taken for a marker of its own.
        ++i;
      }
      continue;
    }
    text += c == u'\r' ? QChar(u'\n') : c;
  }
  return text;
}

TLabel::TLabel(QWidget* eltern, int links, int oben, int breite, int hoehe, bool autoSize,
               bool wordWrap)
    : QLabel(eltern), autoSize_(autoSize) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWordWrap(wordWrap);
  setGeometry(links, oben, breite, hoehe);
}

void TLabel::SetCaption(const QString& gespeichert) {
  caption_ = gespeichert;
  Anzeigen(LabelText(gespeichert));
}

void TLabel::SetText(const QString& text) {
  // The caption keeps the text unconverted, so Caption returns CRs and ampersands as they were
  // given.
  caption_ = text;
  QString angezeigt = text;
  angezeigt.replace(u'\r', u'\n');
  Anzeigen(angezeigt);
}

void TLabel::Anzeigen(const QString& text) {
  setText(text);
  if (autoSize_) {
    // An auto-sized label takes its text's size hint, so it shrinks as well as grows.
    resize(sizeHint());
  } else if (wordWrap()) {
    // A wrapped label keeps its width and takes the height its lines need at that width.
    resize(width(), heightForWidth(width()));
  } else {
    // The sizes were drawn for a slightly narrower font: a fixed label
    // grows rather than cut off its text.
    resize(size().expandedTo(sizeHint()));
  }
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // The handler runs only for a left-button release that lies inside the label.
  if (OnClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    Ausfuehren(OnClick);
}

void TLabel::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  if (OnMouseEnter) Ausfuehren(OnMouseEnter);
}

void TLabel::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  if (OnMouseLeave) Ausfuehren(OnMouseLeave);
}

TImage::TImage(QWidget* eltern, int links, int oben, int breite, int hoehe) : QLabel(eltern) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setGeometry(links, oben, breite, hoehe);
}

void TImage::SetPicture(const QImage& bild) {
  // The image is kept as given so that Picture returns it, while the label shows a pixmap made
  // from it.
  bild_ = bild;
  setPixmap(QPixmap::fromImage(bild));
}

TButton::TButton(QWidget* eltern, const QString& caption, int links, int oben, int breite,
                 int hoehe)
    : QPushButton(caption, eltern) {
  setGeometry(links, oben, breite, hoehe);
  // Outside a dialog a button answers Enter only as an "auto default".
  setAutoDefault(true);
  setDefault(false);
  // OnClick is read at click time, so a handler set after construction still runs.
  connect(this, &QPushButton::clicked, this, [this] {
    if (OnClick) Ausfuehren(OnClick);
  });
}

}  // namespace umlautix
