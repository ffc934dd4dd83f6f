#include "Hinweisfenster.h"

namespace umlautix {

THinweis* Hinweis = nullptr;

THinweis::THinweis()
    : TForm(QStringLiteral("Warnung!"), QSize(230, 179), Platz::BildschirmMitte) {
  SetBlockierend(true);
}

}  // namespace umlautix
