#include "Interaktion.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "Dialoge.h"
#include "Fehler.h"
#include "QtDialoge.h"

namespace umlautix {
namespace {

class QtInteraktion : public Interaktion {
 public:
  bool OeffnenDialog(TOpenDialog& dialog) override { return DateiDialogAusfuehren(dialog, false); }
  bool SpeichernDialog(TSaveDialog& dialog) override { return DateiDialogAusfuehren(dialog, true); }
  bool SchriftDialog(TFontDialog& dialog) override { return SchriftDialogAusfuehren(dialog); }
  bool DruckDialog(TPrintDialog& dialog) override { return DruckDialogAusfuehren(dialog); }

  bool Bestaetigung(const QString& frage) override {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Bestätigung"), frage,
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  }

  void Fehlerbox(const QString& meldung) override {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Umlautix"), FehlerboxText(meldung),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }

  void AdresseOeffnen(const QString& adresse, QWidget*) override {
    QDesktopServices::openUrl(QUrl(adresse));
  }
};

std::unique_ptr<Interaktion>& Ersatz() {
  static std::unique_ptr<Interaktion> ersatz;
  return ersatz;
}

}  // namespace

Interaktion& Dialoge() {
  if (Ersatz()) return *Ersatz();
  static QtInteraktion echt;
  return echt;
}

std::unique_ptr<Interaktion> SetzeDialoge(std::unique_ptr<Interaktion> neu) {
  std::swap(Ersatz(), neu);
  return neu;
}

std::unique_ptr<Interaktion> EchteDialoge() { return std::make_unique<QtInteraktion>(); }

}  // namespace umlautix
