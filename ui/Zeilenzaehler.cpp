#include "Zeilenzaehler.h"

namespace umlautix {

TZeilenFenster* ZeilenFenster = nullptr;

TZeilenFenster::TZeilenFenster()
    : TForm(QStringLiteral("Zeilenzähler"), QSize(191, 121), Platz::BildschirmMitte) {
  SetBlockierend(true);
}

}  // namespace umlautix
