#!/usr/bin/env bash
# Start-up time until the main window is visible, under Xvfb with openbox,
# beside FeatherPad (a Qt editor from Debian) in the same run. The two
# programs start in turn, so that both meet the same load.
#
#   bench/startzeit.sh [BUILD-FOLDER] [RUNS]     (defaults: build, 15)
#
# Prints the median and the fastest run of each and the ratio of the
# medians (Umlautix / FeatherPad; below 1 means Umlautix starts faster).

cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-15}
scripts/deps.sh bench
[ -x "$build/app/umlautix" ] || { echo "kein $build/app/umlautix: erst bauen" >&2; exit 2; }
UMLAUTIX=$(realpath "$build/app/umlautix")

source tests/e2e/umgebung.sh
e2e_anfang startzeit
x_starten
export HOME="$E2E_DIR/heim"
mkdir -p "$HOME/run"
chmod 700 "$HOME/run"
export XDG_RUNTIME_DIR="$HOME/run"

fenster_von() { xdotool search --onlyvisible --pid "$1" >/dev/null 2>&1; }

# einmal PROGRAM...: milliseconds from the start of the process until a
# window of it is visible; the program is ended afterwards.
einmal() {
  local anfang ende
  anfang=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  PROGRAMM_PID=$!
  until fenster_von "$PROGRAMM_PID"; do
    laeuft "$PROGRAMM_PID" || fehler "$1 endet beim Start"
    sleep 0.005
  done
  ende=$(date +%s%N)
  kill "$PROGRAMM_PID"
  wait "$PROGRAMM_PID" 2>/dev/null || true
  PROGRAMM_PID=
  echo $(((ende - anfang) / 1000000))
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
schnellste() { sort -n | head -n1; }

# One start of each first: fills the file system cache and lets FeatherPad
# write its first settings.
einmal "$UMLAUTIX" >/dev/null
einmal featherpad >/dev/null

: >"$E2E_DIR/umlautix.ms"
: >"$E2E_DIR/featherpad.ms"
for ((i = 0; i < runs; i++)); do
  einmal "$UMLAUTIX" >>"$E2E_DIR/umlautix.ms"
  einmal featherpad >>"$E2E_DIR/featherpad.ms"
done

u=$(median <"$E2E_DIR/umlautix.ms")
f=$(median <"$E2E_DIR/featherpad.ms")
printf '%-11s %8s %8s   (%d Läufe, ms bis zum sichtbaren Fenster)\n' "" Median schnellster "$runs"
printf '%-11s %8s %8s\n' Umlautix "$u" "$(schnellste <"$E2E_DIR/umlautix.ms")"
printf '%-11s %8s %8s\n' FeatherPad "$f" "$(schnellste <"$E2E_DIR/featherpad.ms")"
awk -v u="$u" -v f="$f" 'BEGIN { printf "Verhältnis Umlautix / FeatherPad: %.2f\n", u / f }'
