#include "Dialoge.h"

#include "Interaktion.h"

namespace umlautix {

bool TOpenDialog::Execute() { return Dialoge().OeffnenDialog(*this); }
bool TSaveDialog::Execute() { return Dialoge().SpeichernDialog(*this); }
bool TFontDialog::Execute() { return Dialoge().SchriftDialog(*this); }
bool TPrintDialog::Execute() { return Dialoge().DruckDialog(*this); }

}  // namespace umlautix
