#!/usr/bin/env bash
# Writes app/symbole/umlautix-N.png, the launcher icons in every size, from
# the drawing in ui/Programmsymbol.cpp. Run after changing that drawing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target umlautix_symbol -j2
QT_QPA_PLATFORM=offscreen "$build/app/umlautix_symbol" app/symbole
