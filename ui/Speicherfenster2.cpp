#include "Speicherfenster2.h"

namespace umlautix {

TFormSpeichern2* FormSpeichern2 = nullptr;

TFormSpeichern2::TFormSpeichern2()
    : TForm(QStringLiteral("Änderungen speichern?"), QSize(293, 116), Platz::UeberHauptfenster) {
  SetBlockierend(true);
}

}  // namespace umlautix
