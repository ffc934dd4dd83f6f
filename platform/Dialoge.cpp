#include "Dialoge.h"

#include <QPrinter>

#include "Fehler.h"
#include "Interaktion.h"

namespace umlautix {

bool TOpenDialog::Execute() { return AktuelleInteraktion().OeffnenDialog(*this); }
bool TSaveDialog::Execute() { return AktuelleInteraktion().SpeichernDialog(*this); }
bool TFontDialog::Execute() { return AktuelleInteraktion().SchriftDialog(*this); }

TPrintDialog::TPrintDialog() = default;
TPrintDialog::~TPrintDialog() = default;

QPrinter& TPrintDialog::Drucker() {
  if (!drucker_) {
    // Without an installed printer Qt falls back to writing a PDF file,
    // which the dialog offers as a destination; only when not even that
    // can be set up is there nothing to print on.
    auto drucker = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!drucker->isValid())
      throw PlattformFehler(QStringLiteral("Zur Zeit ist kein Standard-Drucker gewählt"));
    drucker_ = std::move(drucker);
  }
  return *drucker_;
}

bool TPrintDialog::Execute() {
  const QPrinter& drucker = Drucker();
  if (!AktuelleInteraktion().DruckDialog(*this)) return false;
  if (drucker.paintingActive()) throw PlattformFehler(QStringLiteral("Druckvorgang läuft"));
  return true;
}

}  // namespace umlautix
