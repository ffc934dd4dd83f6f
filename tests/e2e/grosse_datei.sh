#!/usr/bin/env bash
# A large file opened as a user opens it. While it goes into the window the
# program keeps answering (it hands out the clipboard text it holds, which
# a frozen program cannot), shows its progress and takes no keys; then it
# holds the file exactly, as saving it back shows.

source "$(dirname "$0")/umgebung.sh"

# Loading takes seconds even on a quick machine, longer on a busy one.
E2E_WARTEZEIT=240

reise_grosse_datei() {
  local zeile
  zeile=$(printf 'Gr\xf6\xdfe und F\xfc\xdfe: eine Zeile wie viele andere in einer gro\xdfen Datei\r')
  # yes ends through the closed pipe, which pipefail would count as a failure.
  { yes "$zeile" || true; } | head -n 600000 >"$DATEN/gross.txt"
  cp "$DATEN/gross.txt" "$DATEN/original.txt"

  programm_starten
  tippen "Merkzettel"
  tasten ctrl+a ctrl+c
  warte_bis zwischenablage_ist "Merkzettel" || fehler "das Programm gibt die Zwischenablage nicht her"

  tasten ctrl+o
  aktiv_warten "Bestätigung"
  tasten alt+n
  dateidialog "Öffnen" "$DATEN/gross.txt"
  # Keys while the file goes in change nothing.
  xdotool type --window "$HAUPTFENSTER" --delay 15 "xyz"

  local antworten=0 fortschritt=0 frist=$((SECONDS + E2E_WARTEZEIT))
  while [ "$SECONDS" -lt "$frist" ]; do
    if [ "$(anzahl_sichtbar "Umlautix")" -ge 2 ]; then
      fortschritt=1
    elif [ "$fortschritt" = 1 ]; then
      break  # the progress dialog has gone: the file is in
    fi
    [ "$(timeout 3 xclip -o -selection clipboard 2>/dev/null)" = "Merkzettel" ] ||
      fehler "das Programm antwortet beim Laden nicht (Zwischenablage); sichtbar: $(fenster_liste)"
    antworten=$((antworten + 1))
    [ "$antworten" = 3 ] && [ -n "${E2E_PROTOKOLL:-}" ] && mkdir -p "$E2E_PROTOKOLL" &&
      import -window root "$E2E_PROTOKOLL/grosse_datei_laden.png" 2>/dev/null
    sleep 0.3
  done
  [ "$fortschritt" = 1 ] || fehler "kein Fortschrittsfenster beim Laden; sichtbar: $(fenster_liste)"
  [ "$antworten" -ge 2 ] || fehler "nur $antworten Antworten beim Laden"
  [ "$(anzahl_sichtbar "Umlautix")" = 1 ] || fehler "das Laden endet nicht"

  aktiv_warten "Umlautix"
  touch -d '2001-01-01' "$DATEN/gross.txt"
  tasten ctrl+s
  warte_bis neu_geschrieben "$DATEN/gross.txt" || fehler "Strg+S schreibt nicht"
  warte_bis cmp -s "$DATEN/gross.txt" "$DATEN/original.txt" ||
    fehler "die gespeicherte Datei weicht vom Original ab: $(cmp "$DATEN/gross.txt" "$DATEN/original.txt" 2>&1)"
}

[ -x "${UMLAUTIX:-}" ] || { echo "UMLAUTIX nennt kein Programm" >&2; exit 2; }
e2e_anfang grosse_datei
x_starten
reise_grosse_datei
echo "Reise grosse_datei: bestanden"
