#include "Hauptfenster.h"

namespace umlautix {

void TProgrammfenster::ZeilenzaehlerClick(QObject*) {}
void TProgrammfenster::KopierenClick(QObject*) {}
void TProgrammfenster::AusschneidenClick(QObject*) {}
void TProgrammfenster::EinfuegenClick(QObject*) {}
void TProgrammfenster::LoeschenClick(QObject*) {}
void TProgrammfenster::MarkierenClick(QObject*) {}
void TProgrammfenster::DruckenClick(QObject*) {}
void TProgrammfenster::LinksbuendigClick(QObject*) {}
void TProgrammfenster::RechtsbuendigClick(QObject*) {}
void TProgrammfenster::ZentriertClick(QObject*) {}
void TProgrammfenster::SchriftartClick(QObject*) {}

}  // namespace umlautix
