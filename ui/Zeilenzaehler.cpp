/*
 * Builds the blocking Zeilenzähler window; its O.k. button does nothing but return to the main
 * window.
 */
#include "Zeilenzaehler.h"

namespace umlautix {

// Starts null; the constructor below does not set it.
TZeilenFenster* ZeilenFenster = nullptr;

TZeilenFenster::TZeilenFenster()
    : TForm(QStringLiteral("Zeilenzähler"), QSize(191, 121), Platz::BildschirmMitte),
      ZeilenZaehlerOK(new TButton(Client(), QStringLiteral("&O.k."), 56, 56, 75, 25)),
      ZeilenZaehlerLabel(new TLabel(Client(), 8, 8, 0, 0, true)) {
  SetBlockierend(true);
  ZeilenZaehlerOK->OnClick = [this] { ZeilenZaehlerOKClick(ZeilenZaehlerOK); };
}

void TZeilenFenster::ZeilenZaehlerOKClick(QObject*) { ZumHauptfensterZurueck(*this); }

}  // namespace umlautix
