#pragma once

#include <QImage>

namespace umlautix {

// The program's icon: 32 x 32 pixels in at most 16 colours, a sheet with a
// large "ä" on it.
QImage ProgrammSymbol();

// The edges of the launcher icons that the desktop integration installs
// (app/symbole/umlautix-N.png, written by umlautix_symbol); the windows keep
// the 32-pixel drawing.
inline constexpr int kStarterKanten[] = {32, 48, 64, 128};

// The same art at KANTE x KANTE pixels, scaled without smoothing so that it
// keeps its few colours and hard edges.
QImage ProgrammSymbol(int kante);

// Every window of the program shows the icon in its frame.
void ProgrammSymbolSetzen();

}  // namespace umlautix
