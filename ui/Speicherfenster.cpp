#include "Speicherfenster.h"

namespace umlautix {

TFormSpeichern* FormSpeichern = nullptr;

TFormSpeichern::TFormSpeichern()
    : TForm(QStringLiteral("Änderungen speichern?"), QSize(268, 109), Platz::UeberHauptfenster) {
  SetBlockierend(true);
}

}  // namespace umlautix
