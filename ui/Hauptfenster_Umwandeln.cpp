#include "Hauptfenster.h"

namespace umlautix {

void TProgrammfenster::HinMitKlammerClick(QObject*) {}
void TProgrammfenster::HinOhneKlammerClick(QObject*) {}
void TProgrammfenster::HinSelektMitClick(QObject*) {}
void TProgrammfenster::HinSelektOhneClick(QObject*) {}
void TProgrammfenster::RueckClick(QObject*) {}
void TProgrammfenster::RueckSelektClick(QObject*) {}

}  // namespace umlautix
