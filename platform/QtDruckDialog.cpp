#include "QtDialoge.h"

#include "Dialoge.h"

namespace umlautix {

bool DruckDialogAusfuehren(TPrintDialog&) { return false; }

}  // namespace umlautix
