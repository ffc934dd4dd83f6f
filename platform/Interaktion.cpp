#include "Interaktion.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QWindow>

#include "Dialoge.h"
#include "Fehler.h"
#include "QtDialoge.h"
#include "TForm.h"

namespace umlautix {
namespace {

// A message box whose frame stands in the middle of the screen. Qt centres
// a box by guessing its frame; the main window's frame, drawn by the same
// window manager, is a better guess. Until the window manager has framed
// the box, a position given to it is that of its client area.
class BoxInDerMitte : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // the box takes its final size here
    if (event->spontaneous()) return;
    QMargins rahmen;
    if (const TForm* haupt = TForm::Hauptfenster(); haupt && haupt->windowHandle())
      rahmen = haupt->windowHandle()->frameMargins();
    move(MittigAuf(Bildschirmflaeche(), size().grownBy(rahmen)) +
         QPoint(rahmen.left(), rahmen.top()));
  }
};

class QtInteraktion : public Interaktion {
 public:
  bool OeffnenDialog(TOpenDialog& dialog) override { return DateiDialogAusfuehren(dialog, false); }
  bool SpeichernDialog(TSaveDialog& dialog) override { return DateiDialogAusfuehren(dialog, true); }
  bool SchriftDialog(TFontDialog& dialog) override { return SchriftDialogAusfuehren(dialog); }
  bool DruckDialog(TPrintDialog& dialog) override { return DruckDialogAusfuehren(dialog); }

  bool Bestaetigung(const QString& frage) override {
    BoxInDerMitte box(QMessageBox::Question, QStringLiteral("Bestätigung"), frage,
                      QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  }

  void Fehlerbox(const QString& meldung) override {
    BoxInDerMitte box(QMessageBox::Critical, QStringLiteral("Umlautix"), FehlerboxText(meldung),
                      QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }

  void AdresseOeffnen(const QString& adresse) override {
    QDesktopServices::openUrl(QUrl(adresse));
  }
};

std::unique_ptr<Interaktion>& Ersatz() {
  static std::unique_ptr<Interaktion> ersatz;
  return ersatz;
}

}  // namespace

Interaktion& AktuelleInteraktion() {
  if (Ersatz()) return *Ersatz();
  static QtInteraktion echt;
  return echt;
}

std::unique_ptr<Interaktion> SetzeInteraktion(std::unique_ptr<Interaktion> neu) {
  std::swap(Ersatz(), neu);
  return neu;
}

std::unique_ptr<Interaktion> EchteInteraktion() { return std::make_unique<QtInteraktion>(); }

}  // namespace umlautix
