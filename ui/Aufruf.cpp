#include "Aufruf.h"

namespace umlautix {

Aufruf AufrufLesen(int argc, const char* const argv[]) {
  Aufruf aufruf;
  // A file whose name begins with "-" is given as "./-name". An empty
  // name names no file (a script's empty variable).
  if (argc > 2 || (argc == 2 && (argv[1][0] == '-' || argv[1][0] == '\0'))) return aufruf;
  aufruf.gueltig = true;
  if (argc == 2) aufruf.datei = argv[1];
  return aufruf;
}

}  // namespace umlautix
