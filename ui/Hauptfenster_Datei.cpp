#include "Hauptfenster.h"

namespace umlautix {

void TProgrammfenster::FormCloseQuery(QObject*, bool& CanClose) { CanClose = true; }
void TProgrammfenster::NeuClick(QObject*) {}
void TProgrammfenster::OeffnenClick(QObject*) {}
void TProgrammfenster::SpeichernClick(QObject*) {}
void TProgrammfenster::SpeichernUnterClick(QObject*) {}
void TProgrammfenster::BeendenClick(QObject*) { Close(); }
void TProgrammfenster::DialogSchliessenTypeChange(QObject*) {}

}  // namespace umlautix
