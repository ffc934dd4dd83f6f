#include "Hauptfenster.h"

namespace umlautix {

void TProgrammfenster::HilfeClick(QObject*) {}
void TProgrammfenster::InfoClick(QObject*) {}

}  // namespace umlautix
