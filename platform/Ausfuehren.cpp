#include "Ausfuehren.h"

#include <new>

#include "Fehler.h"
#include "Interaktion.h"

namespace umlautix {

bool Ausfuehren(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const PlattformFehler& fehler) {
    AktuelleInteraktion().Fehlerbox(fehler.Meldung());
  } catch (const std::bad_alloc&) {
    AktuelleInteraktion().Fehlerbox(
        QStringLiteral("Nicht genügend Arbeitsspeicher für diesen Befehl"));
  } catch (const std::exception& fehler) {
    AktuelleInteraktion().Fehlerbox(
        QStringLiteral("Der Befehl wurde wegen eines unerwarteten Fehlers abgebrochen (%1)")
            .arg(QString::fromUtf8(fehler.what())));
  }
  return false;
}

}  // namespace umlautix
