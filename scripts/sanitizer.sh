#!/usr/bin/env bash
# Builds Umlautix and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-san/ and runs the unit and window
# tests there. A finding ends the test that made it, so ctest reports it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Debug keeps Qt's own range checks (Q_ASSERT in its inline functions) in
# our code; -O1 keeps the tests fast enough.
schalter="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DUMLAUTIX_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-O1 $schalter" -DCMAKE_EXE_LINKER_FLAGS="$schalter" "$@"
cmake --build build-san -j"$(nproc)"
cd build-san
export ASAN_OPTIONS=abort_on_error=0:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" -L 'unit|window'
