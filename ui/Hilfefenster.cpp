#include "Hilfefenster.h"

namespace umlautix {

TFormHilfe* FormHilfe = nullptr;

TFormHilfe::TFormHilfe()
    : TForm(QStringLiteral("Umlautix-Hilfe"), QSize(410, 715), Platz::Fest, QPoint(152, 191)) {
  SetFesteGroesse(true);
}

}  // namespace umlautix
