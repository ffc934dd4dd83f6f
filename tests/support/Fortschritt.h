#pragma once

#include <string>

namespace umlautix::test {

// Presses "Abbrechen" in the progress dialog of long work at its first
// step; a failure when no work runs in steps then.
void BeimErstenSchrittAbbrechen();

// anzahl lines: zeile, the line's number, CR LF.
std::string Zeilen(int anzahl, const std::string& zeile);

}  // namespace umlautix::test
