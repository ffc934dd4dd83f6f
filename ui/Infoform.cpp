#include "Infoform.h"

namespace umlautix {

TInfofenster* Infofenster = nullptr;

TInfofenster::TInfofenster()
    : TForm(QStringLiteral("Über Umlautix"), QSize(376, 315), Platz::BildschirmMitte) {
  SetBlockierend(true);
}

}  // namespace umlautix
