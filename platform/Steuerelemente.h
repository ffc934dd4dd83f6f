#pragma once

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <functional>

namespace umlautix {

// A caption as stored ("&&" for a literal ampersand, "&x" marking an
// accelerator, CR for a line break) in the form a label shows it.
QString LabelText(const QString& gespeichert);

// A label. Its text is plain text, never markup, so a file name with "<"
// in it is shown as it is.
class TLabel : public QLabel {
  Q_OBJECT

 public:
  // autoSize: the label takes the size of its text; otherwise it keeps the
  // given size (and breaks its text into lines when wordWrap is set).
  TLabel(QWidget* eltern, int links, int oben, int breite, int hoehe, bool autoSize,
         bool wordWrap = false);

  // Stored caption: "&&" shows one "&", a single "&" marks nothing.
  void SetCaption(const QString& gespeichert);
  // A composed text shown exactly as it is; CR breaks the line.
  void SetText(const QString& text);
  QString Caption() const { return caption_; }

  std::function<void()> OnClick;
  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseLeave;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void Anzeigen(const QString& text);
  QString caption_;
  bool autoSize_;
};

// A picture at a fixed place, shown at its own size from the top left.
class TImage : public QLabel {
  Q_OBJECT

 public:
  TImage(QWidget* eltern, int links, int oben, int breite, int hoehe);

  void SetPicture(const QImage& bild);
  const QImage& Picture() const { return bild_; }

 private:
  QImage bild_;
};

// A push button. Space and Enter press it while it has the focus; no button
// is a default or a cancel button, so Escape does nothing.
class TButton : public QPushButton {
  Q_OBJECT

 public:
  TButton(QWidget* eltern, const QString& caption, int links, int oben, int breite = 75,
          int hoehe = 25);

  // Runs through the program's handler dispatch.
  std::function<void()> OnClick;
};

}  // namespace umlautix
