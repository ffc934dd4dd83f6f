#pragma once

#include <QImage>

namespace umlautix {

// The program's icon: 32 x 32 pixels in at most 16 colours, a sheet with a
// large "ä" on it. app/umlautix.png is a copy written by umlautix_symbol.
QImage ProgrammSymbol();

// Every window of the program shows the icon in its frame.
void ProgrammSymbolSetzen();

}  // namespace umlautix
