#include "Ausfuehren.h"

#include "Fehler.h"
#include "Interaktion.h"
#include "LangeArbeit.h"

namespace umlautix {

bool Ausfuehren(const std::function<void()>& handler) {
  if (LangeArbeit::Laeuft()) return false;
  try {
    handler();
    return true;
  } catch (const PlattformFehler& fehler) {
    Dialoge().Fehlerbox(fehler.Meldung());
    return false;
  }
}

}  // namespace umlautix
