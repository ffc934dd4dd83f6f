#!/usr/bin/env bash
# Takes the pictures of docs/ from the built program on a private X server:
# the main window with a converted text, and the warning window.
#
#   scripts/screenshots.sh [BUILD-FOLDER]     (default: build)

cd "$(dirname "$0")/.."
build=${1:-build}
[ -x "$build/app/umlautix" ] || { echo "kein $build/app/umlautix: erst bauen" >&2; exit 2; }
UMLAUTIX=$(realpath "$build/app/umlautix")
docs=$(realpath docs)

source tests/e2e/umgebung.sh
e2e_anfang screenshots
x_starten

# foto TITLE FILE: the window with its frame, in few colours to stay small.
foto() {
  local id
  id=$(xdotool search --onlyvisible --name "$(titel_muster "$1")" | head -n1)
  sleep 0.5  # the last repaint after the window became active
  import -frame -window "$id" -colors 64 -strip -define png:compression-level=9 "$2"
}

# A short folder name: the warning window shows the whole path.
DATEN=$(mktemp -d /tmp/Web.XXXX)
daten_weg() { rm -rf "$DATEN"; }
E2E_NACHARBEIT=daten_weg
printf '%s\r\n' '<h1>Grüße aus Köln</h1>' \
  '<p>Die Straße am Rhein ist schön & breit; über die Brücke' \
  'gehen täglich viele Fußgänger.</p>' | iconv -f UTF-8 -t CP1252 >"$DATEN/gruesse.html"

programm_starten
tasten ctrl+o
dateidialog "Öffnen" "$DATEN/gruesse.html"
aktiv_warten "Umlautix"
menue i 2
foto "Umlautix" "$docs/hauptfenster.png"

menue i 5
aktiv_warten "Warnung!"
foto "Warnung!" "$docs/warnung.png"
tasten alt+n
fenster_weg "Warnung!"
ls -l "$docs/hauptfenster.png" "$docs/warnung.png"
