#include "Hinweisfenster2.h"

namespace umlautix {

THinweis2* Hinweis2 = nullptr;

THinweis2::THinweis2()
    : TForm(QStringLiteral("Warnung!"), QSize(230, 179), Platz::BildschirmMitte) {
  SetBlockierend(true);
}

}  // namespace umlautix
