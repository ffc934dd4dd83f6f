#pragma once

class QString;

namespace umlautix {

// Creates the eight windows in their order, all hidden; the first is the
// main window. FensterZerstoeren removes them again, in reverse order.
void FensterErzeugen();
void FensterZerstoeren();

// Opens the file named on the command line once the event loop runs, as
// "Öffnen" opens the file chosen in its dialog; a relative name counts from
// the working folder.
void StartdateiOeffnen(const QString& name);

}  // namespace umlautix
