#include "Hauptfenster.h"
#include "Hilfefenster.h"
#include "Infoform.h"

namespace umlautix {

// The help window never blocks: the user reads it while working on.
void TProgrammfenster::HilfeClick(QObject*) { FormHilfe->Show(); }

void TProgrammfenster::InfoClick(QObject*) {
  Infofenster->Infotext->SetText(
      QStringLiteral("Umlautix Version 1.0\r"
                     "Ein Programm von Elbsoft\r"
                     "Programmiert von Jonas Brandt\r"
                     "\r"
                     "Weitere kostenlose Software auf "));
  BlockierendesFensterOeffnen(*Infofenster);
}

}  // namespace umlautix
