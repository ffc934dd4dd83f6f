#include "Ausfuehren.h"

#include "Fehler.h"
#include "Interaktion.h"

namespace umlautix {

bool Ausfuehren(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const PlattformFehler& fehler) {
    AktuelleInteraktion().Fehlerbox(fehler.Meldung());
    return false;
  }
}

}  // namespace umlautix
