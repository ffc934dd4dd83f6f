# Helpers for the end-to-end journeys: a private X server with a window
# manager, the program started as a user starts it, and what a user can see
# and do from outside (window titles, keys, the clipboard, files).
#
# Sourced by the journey scripts; they call e2e_anfang first. Everything
# started here is ended by its own process id when the script exits.

set -euo pipefail

# xdotool reads the text to type in the locale's encoding.
export LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM
# The desktop around the tests keeps its session manager to itself; the
# session journeys start one of their own.
unset SESSION_MANAGER

: "${E2E_WARTEZEIT:=30}"   # seconds until a window or file must be there
: "${E2E_RUHEZEIT:=3}"     # seconds something that must not happen gets

E2E_PIDS=()
E2E_XCLIP_PIDS=()
PROGRAMM_PID=
E2E_LAUF=0

e2e_aufraeumen() {
  local rc=$?
  set +e
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ] && [ -n "${DISPLAY:-}" ] && [ -n "${E2E_PROTOKOLL:-}" ]; then
    mkdir -p "$E2E_PROTOKOLL"
    import -window root "$E2E_PROTOKOLL/$E2E_NAME.png" 2>/dev/null &&
      echo "Bildschirm beim Fehler: $E2E_PROTOKOLL/$E2E_NAME.png" >&2
  fi
  beenden "$PROGRAMM_PID"
  local pid
  for pid in "${E2E_XCLIP_PIDS[@]}"; do beenden "$pid"; done
  # Started last, ended first: the X server goes after its clients.
  local i
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do beenden "${E2E_PIDS[i]}"; done
  [ -n "${E2E_NACHARBEIT:-}" ] && $E2E_NACHARBEIT
  [ -n "${E2E_DIR:-}" ] && rm -rf "$E2E_DIR"
  exit "$rc"
}

# Ends a process of this script that still runs; an id that has ended may
# belong to someone else by now.
beenden() {
  [ -n "$1" ] && laeuft "$1" || return 0
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

fehler() {
  echo "FEHLER [$E2E_NAME]: $*" >&2
  exit 1
}

ueberspringen() {
  echo "UEBERSPRUNGEN [$E2E_NAME]: $*"
  exit 77
}

# e2e_anfang NAME: a fresh work folder, cleaned up on every exit.
e2e_anfang() {
  E2E_NAME=$1
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/umlautix-e2e-$E2E_NAME.XXXXXX")
  DATEN="$E2E_DIR/daten"
  mkdir -p "$DATEN"
  trap e2e_aufraeumen EXIT
  trap 'exit 143' TERM INT
  [ -z "${E2E_FENSTERLISTE_STOCKT:-}" ] || fensterliste_stocken
}

# E2E_FENSTERLISTE_STOCKT=1: every other look at the window list fails as
# it does now and then on a busy machine, so that a journey shows whether
# its checks take a failed look for the answer.
fensterliste_stocken() {
  local echt
  echt=$(command -v xdotool) || fehler "xdotool fehlt"
  mkdir -p "$E2E_DIR/stocken"
  cat >"$E2E_DIR/stocken/xdotool" <<SKRIPT
#!/bin/bash
if [ "\$1" = search ]; then
  zaehler="$E2E_DIR/stocken/zaehler"
  n=\$((\$(cat "\$zaehler" 2>/dev/null || echo 0) + 1))
  echo "\$n" >"\$zaehler"
  if [ \$((n % 2)) -eq 1 ]; then
    echo "X Error of failed request:  BadWindow (invalid Window parameter)" >&2
    exit 1
  fi
fi
exec "$echt" "\$@"
SKRIPT
  chmod +x "$E2E_DIR/stocken/xdotool"
  PATH="$E2E_DIR/stocken:$PATH"
}

# Polls CMD until it succeeds, up to E2E_WARTEZEIT seconds.
warte_bis() {
  local frist=$((SECONDS + E2E_WARTEZEIT))
  until "$@"; do
    [ "$SECONDS" -lt "$frist" ] || return 1
    sleep 0.1
  done
}

# A private X server on a free display, an openbox window manager and a
# German keyboard, so that xdotool types ä, ö, ü, ß with their own keys.
x_starten() {
  local nummer="$E2E_DIR/display"
  # Without -noreset the server forgets the keyboard layout whenever its
  # last client leaves.
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$nummer" \
    >"$E2E_DIR/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  warte_bis grep -q '^[0-9]' "$nummer" || fehler "Xvfb meldet keine Anzeige: $(cat "$E2E_DIR/xvfb.log")"
  export DISPLAY=":$(head -n1 "$nummer")"
  HOME="$E2E_DIR" openbox >"$E2E_DIR/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  warte_bis fenstermanager_da || fehler "openbox kommt nicht hoch: $(cat "$E2E_DIR/openbox.log")"
  setxkbmap de || fehler "setxkbmap de geht nicht"
  setxkbmap -query | grep -q '^layout: *de$' || fehler "die deutsche Tastatur fehlt: $(setxkbmap -query)"
}

fenstermanager_da() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# programm_starten [BINARY [ARGUMENT...]]: the program as a user starts it,
# with a fresh home folder, in the data folder; waits for the visible main
# window.
programm_starten() {
  local binary=${1:-$UMLAUTIX}
  [ $# -eq 0 ] || shift
  E2E_LAUF=$((E2E_LAUF + 1))
  local heim="$E2E_DIR/heim$E2E_LAUF"
  mkdir -p "$heim/run"
  chmod 700 "$heim/run"
  (cd "$DATEN" && HOME="$heim" XDG_RUNTIME_DIR="$heim/run" exec "$binary" "$@") \
    >"$E2E_DIR/programm$E2E_LAUF.log" 2>&1 &
  PROGRAMM_PID=$!
  aktiv_warten "Umlautix"
  HAUPTFENSTER=$(aktives_fenster)
}

# The id of the active window. A look while another window opens (an error
# box right after the start) can fail for a moment: it is asked again.
aktives_fenster() {
  local id
  warte_bis eval 'id=$(xdotool getactivewindow 2>/dev/null)' || fehler "kein aktives Fenster"
  echo "$id"
}

# ende_warten: waits until the program has ended by itself and puts its
# exit code into PROGRAMM_RC.
ende_warten() {
  warte_bis programm_beendet || fehler "das Programm endet nicht; sichtbar: $(fenster_liste)"
  PROGRAMM_RC=0
  wait "$PROGRAMM_PID" || PROGRAMM_RC=$?
  PROGRAMM_PID=
}

programm_beendet() { ! laeuft "$PROGRAMM_PID"; }
laeuft() { jobs -pr | grep -qx "$1"; }

# xdotool takes an extended regular expression; titles are matched whole.
titel_muster() {
  printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$?+(){}|/]/\\&/g')"
}

# fenster_ids MUSTER: the ids of the visible windows whose titles match,
# one a line. A look at the window list can fail while another window
# closes (xdotool then meets a window that is gone and stops), mostly on a
# busy machine: a failed or empty look is asked again before "none" is
# the answer.
fenster_ids() {
  local versuch ids
  for versuch in 1 2 3; do
    ids=$(xdotool search --onlyvisible --name "$1" 2>/dev/null) || true
    if [ -n "$ids" ]; then
      printf '%s\n' "$ids"
      return 0
    fi
    [ "$versuch" -eq 3 ] || sleep 0.05
  done
  return 1
}

sichtbar() { fenster_ids "$(titel_muster "$1")" >/dev/null; }
anzahl_sichtbar() { { fenster_ids "$(titel_muster "$1")" || true; } | wc -l; }
unsichtbar() { ! sichtbar "$1"; }
aktiv() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }

# Waiting for a window ends early when the program has ended meanwhile.
# What the wait saw is the answer: one more look could fail.
fenster_warten() {
  E2E_GESEHEN=0
  warte_bis sichtbar_oder_ende "$1" || true
  [ "$E2E_GESEHEN" -eq 1 ] && return
  [ -n "$PROGRAMM_PID" ] && programm_beendet && fehler "das Programm ist beendet, kein Fenster \"$1\""
  fehler "kein sichtbares Fenster \"$1\"; sichtbar: $(fenster_liste)"
}
sichtbar_oder_ende() {
  if sichtbar "$1"; then
    E2E_GESEHEN=1
    return 0
  fi
  [ -n "$PROGRAMM_PID" ] && programm_beendet
}
fenster_weg() { warte_bis unsichtbar "$1" || fehler "das Fenster \"$1\" bleibt sichtbar"; }

# bleibt_aus CMD...: what must not happen gets E2E_RUHEZEIT seconds to
# happen anyway; fails as soon as CMD succeeds.
bleibt_aus() {
  local frist=$((SECONDS + E2E_RUHEZEIT))
  while [ "$SECONDS" -le "$frist" ]; do
    "$@" && return 1
    sleep 0.1
  done
  return 0
}

# The close the window manager sends when the user clicks the frame's close
# button, sent to the window with the id ID.
rahmen_schliessen() { wmctrl -i -c "$1" || fehler "wmctrl schließt $1 nicht"; }

# Keys go to the active window, so every step first waits for the window
# it means.
aktiv_warten() {
  fenster_warten "$1"
  warte_bis aktiv "$1" ||
    fehler "\"$1\" wird nicht aktiv; aktiv ist \"$(xdotool getactivewindow getwindowname 2>/dev/null)\""
}

fenster_liste() {
  local id
  for id in $(fenster_ids '.'); do
    printf '"%s" ' "$(xdotool getwindowname "$id" 2>/dev/null)"
  done
}

tasten() { xdotool key --delay 40 "$@"; }
# xdotool types a line feed as a key that Qt ignores: Enter ends each line.
tippen() {
  local zeile erste=1
  while IFS= read -r zeile || [ -n "$zeile" ]; do
    [ "$erste" = 1 ] || tasten Return
    erste=0
    [ -z "$zeile" ] || xdotool type --delay 15 "$zeile"
  done <<<"$1"
}

# menue MENU N: opens a menu by its accelerator and chooses its N-th item
# (from 1) with the arrow keys, as items without a letter of their own need.
menue() {
  local schritte=()
  local i
  for ((i = 1; i < $2; i++)); do schritte+=(Down); done
  tasten "alt+$1" "${schritte[@]}" Return
}

# The file dialogs take a full path in their name field.
dateidialog() {
  local titel=$1 pfad=$2
  aktiv_warten "$titel"
  tippen "$pfad"
  tasten Return
  fenster_weg "$titel"
}

# The real clipboard, read and filled from outside with xclip.
zwischenablage() { xclip -o -selection clipboard 2>/dev/null; }

zwischenablage_setzen() {
  printf '%s' "$1" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
  E2E_XCLIP_PIDS+=($!)
  warte_bis zwischenablage_ist "$1" || fehler "xclip setzt die Zwischenablage nicht"
}

zwischenablage_ist() { [ "$(zwischenablage)" = "$1" ]; }
zwischenablage_nicht() { [ "$(zwischenablage)" != "$1" ]; }

# kopieren_aus_programm KEYS...: presses the keys that copy in the program
# and puts the text it put on the clipboard into KOPIE. A marker put there
# before tells the program's copy from what was there already.
kopieren_aus_programm() {
  local marke="umlautix-e2e-marke-$RANDOM$RANDOM"
  zwischenablage_setzen "$marke"
  tasten "$@"
  warte_bis zwischenablage_nicht "$marke" || fehler "\"$*\" legt nichts in die Zwischenablage"
  KOPIE=$(zwischenablage)
}

# The whole text as the program holds it, read the way a user reads it:
# select all, copy.
text_des_programms() { kopieren_aus_programm ctrl+a ctrl+c; }

# Files written byte for byte: the expected bytes come from printf. A
# file that is still being written gets the time to be complete.
bytes_erwartet() {
  local datei=$1 erwartet=$2 was=$3
  printf '%b' "$erwartet" >"$E2E_DIR/erwartet"
  warte_bis cmp -s "$datei" "$E2E_DIR/erwartet" ||
    fehler "$was: $datei weicht ab
erwartet: $(od -An -c "$E2E_DIR/erwartet" | head -c 2000)
gefunden: $(od -An -c "$datei" 2>&1 | head -c 2000)"
}

gleich() {
  [ "$1" = "$2" ] || fehler "$3
erwartet: $(printf '%s' "$1" | od -An -c | head -c 1500)
gefunden: $(printf '%s' "$2" | od -An -c | head -c 1500)"
}

datei_da() { [ -f "$1" ]; }

# neue_dateien [SEIT]: the files written since the file SEIT was (by
# default since the X server started), in the data folder and in the home
# folder of the last run. What the desktop's own services keep there is
# theirs, not the program's: the address files of D-Bus autolaunch (~/.dbus)
# and the runtime folder with the buses' sockets.
neue_dateien() {
  local heim="$E2E_DIR/heim$E2E_LAUF"
  find "$DATEN" "$heim" \( -path "$heim/.dbus" -o -path "$heim/run" \) -prune \
    -o -type f -newer "${1:-$E2E_DIR/display}" -print
}

# The error box carries the program's title, like the main window.
fehlerbox_da() { [ "$(anzahl_sichtbar "Umlautix")" -eq 2 ]; }
fehlerbox_weg() { [ "$(anzahl_sichtbar "Umlautix")" -eq 1 ]; }
# After touch -d 2001-01-01: has the program written the file since?
neu_geschrieben() { [ "$(stat -c %Y "$1")" -gt 1000000000 ]; }
datei_groesse_ist() { [ -f "$1" ] && [ "$(stat -c %s "$1")" -eq "$2" ]; }
