#pragma once

namespace umlautix {

// The command line: at most one file and no option, Qt's own included.
// Read before Qt sees the arguments, so that a wrong call opens no window
// and needs no display.
struct Aufruf {
  bool gueltig = false;
  const char* datei = nullptr;  // opened at start, where one is given
};

Aufruf AufrufLesen(int argc, const char* const argv[]);

// What a wrong call writes to standard error before the program ends with 2.
inline constexpr char kAufrufZeile[] = "Aufruf: umlautix [DATEI]\n";

}  // namespace umlautix
