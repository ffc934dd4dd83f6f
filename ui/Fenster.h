#pragma once

namespace umlautix {

// Creates the eight windows in their order, all hidden; the first is the
// main window. FensterZerstoeren removes them again, in reverse order.
void FensterErzeugen();
void FensterZerstoeren();

}  // namespace umlautix
