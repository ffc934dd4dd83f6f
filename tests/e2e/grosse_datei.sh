#!/usr/bin/env bash
# Large files opened as a user opens them: grosse_datei.sh NAME runs one
# journey. While a file goes into the window the program keeps answering
# (it hands out the clipboard text it holds, which a frozen program cannot)
# and shows its progress; what is typed meanwhile changes nothing, Escape
# cancels, and a cancel returns to the document as it was.

source "$(dirname "$0")/umgebung.sh"

# Loading takes seconds even on a quick machine, longer on a busy one.
E2E_WARTEZEIT=240

# gross_anlegen DATEI ZEILEN: a large Windows-1252 file with CR line ends.
gross_anlegen() {
  local zeile
  zeile=$(printf 'Gr\xf6\xdfe und F\xfc\xdfe: eine Zeile wie viele andere in einer gro\xdfen Datei\r')
  # yes ends through the closed pipe, which pipefail would count as a failure.
  { yes "$zeile" || true; } | head -n "$2" >"$1"
}

# The progress dialog: the program's second window with its title.
fortschritt_fenster() {
  { fenster_ids '^Umlautix$' || true; } | grep -vx "$HAUPTFENSTER" | head -n1
}
fortschritt_da() { [ -n "$(fortschritt_fenster)" ]; }
fortschritt_weg() { [ "$(anzahl_sichtbar "Umlautix")" = 1 ]; }

# oeffnen_ueber DATEI: "Öffnen" from a document with text, "Nein" to saving.
oeffnen_ueber() {
  tasten ctrl+o
  aktiv_warten "Bestätigung"
  tasten alt+n
  dateidialog "Öffnen" "$1"
}

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$PROGRAMM_PID/status"; }

# Keys typed into the progress dialog, space and Enter among them, change
# nothing: the file goes in whole and holds exactly the file's bytes, as
# saving it back shows. The dialog's frame offers neither minimise nor
# maximise.
reise_laden() {
  gross_anlegen "$DATEN/gross.txt" 600000
  cp "$DATEN/gross.txt" "$DATEN/original.txt"

  programm_starten
  tippen "Merkzettel"
  tasten ctrl+a ctrl+c
  warte_bis zwischenablage_ist "Merkzettel" || fehler "das Programm gibt die Zwischenablage nicht her"

  oeffnen_ueber "$DATEN/gross.txt"
  # Keys sent to the main window while the file goes in change nothing.
  xdotool type --window "$HAUPTFENSTER" --delay 15 "xyz"
  warte_bis fortschritt_da || fehler "kein Fortschrittsfenster beim Laden; sichtbar: $(fenster_liste)"
  local dialog aktionen
  dialog=$(fortschritt_fenster)
  aktionen=$(xprop -id "$dialog" _NET_WM_ALLOWED_ACTIONS)
  case "$aktionen" in
    *MAXIMIZE*) fehler "das Fortschrittsfenster bietet Maximieren an: $aktionen" ;;
  esac
  # openbox offers "minimise" whatever the window asks for; the dialog
  # comes back at once.
  [ -n "${E2E_PROTOKOLL:-}" ] && mkdir -p "$E2E_PROTOKOLL" &&
    import -window root "$E2E_PROTOKOLL/grosse_datei_fortschritt.png" 2>/dev/null
  xdotool windowminimize "$dialog"
  sleep 0.5
  warte_bis fortschritt_da || fehler "das minimierte Fortschrittsfenster bleibt weg"
  # What the user types for the document lands in the progress dialog,
  # whose "Abbrechen" has the focus.
  warte_bis aktiv "Umlautix" || fehler "das Fortschrittsfenster wird nicht aktiv"
  xdotool type --delay 15 "Hallo Welt"
  tasten Return space KP_Enter

  local antworten=0
  while ! fortschritt_weg; do
    [ "$(timeout 3 xclip -o -selection clipboard 2>/dev/null)" = "Merkzettel" ] ||
      fehler "das Programm antwortet beim Laden nicht (Zwischenablage); sichtbar: $(fenster_liste)"
    antworten=$((antworten + 1))
    [ "$antworten" = 3 ] && [ -n "${E2E_PROTOKOLL:-}" ] && mkdir -p "$E2E_PROTOKOLL" &&
      import -window root "$E2E_PROTOKOLL/grosse_datei_laden.png" 2>/dev/null
    [ "$antworten" -lt $((E2E_WARTEZEIT * 3)) ] || fehler "das Laden endet nicht"
    sleep 0.3
  done
  [ "$antworten" -ge 2 ] || fehler "nur $antworten Antworten beim Laden"

  aktiv_warten "Umlautix"
  touch -d '2001-01-01' "$DATEN/gross.txt"
  tasten ctrl+s
  warte_bis neu_geschrieben "$DATEN/gross.txt" || fehler "Strg+S schreibt nicht (das Laden wurde abgebrochen?)"
  warte_bis cmp -s "$DATEN/gross.txt" "$DATEN/original.txt" ||
    fehler "die gespeicherte Datei weicht vom Original ab: $(cmp "$DATEN/gross.txt" "$DATEN/original.txt" 2>&1)"
}

# Escape cancels the load: the document and its file names stay as they
# were, whatever was typed before.
reise_escape() {
  gross_anlegen "$DATEN/gross.txt" 600000
  programm_starten
  tippen "Merkzettel"
  oeffnen_ueber "$DATEN/gross.txt"
  warte_bis fortschritt_da || fehler "kein Fortschrittsfenster beim Laden; sichtbar: $(fenster_liste)"
  warte_bis aktiv "Umlautix" || fehler "das Fortschrittsfenster wird nicht aktiv"
  xdotool type --delay 15 "Hallo"
  tasten Escape
  warte_bis fortschritt_weg || fehler "Escape bricht das Laden nicht ab"
  aktiv_warten "Umlautix"
  text_des_programms
  gleich "Merkzettel" "$KOPIE" "der Text nach Escape"
  # Still no file name: Strg+S asks where to save.
  tasten ctrl+s
  aktiv_warten "Datei Speichern"
  tasten Escape
  fenster_weg "Datei Speichern"
}

# Cancelling a load over a large document returns to it at once, where the
# user was, and gives back the memory the load took. The document is still
# the file's, byte for byte.
reise_abbrechen_gross() {
  gross_anlegen "$DATEN/alt.txt" 800000
  cp "$DATEN/alt.txt" "$DATEN/original.txt"
  gross_anlegen "$DATEN/neu.txt" 3200000
  programm_starten
  tasten ctrl+o
  dateidialog "Öffnen" "$DATEN/alt.txt"
  warte_bis fortschritt_da || true
  warte_bis fortschritt_weg || fehler "das erste Laden endet nicht"
  aktiv_warten "Umlautix"
  # The user's place: the last line, selected.
  tasten ctrl+End shift+Up
  kopieren_aus_programm ctrl+c
  local auswahl=$KOPIE
  sleep 1
  local vorher waehrend nachher anfang dauer
  vorher=$(rss_kb)

  oeffnen_ueber "$DATEN/neu.txt"
  warte_bis fortschritt_da || fehler "kein Fortschrittsfenster beim Laden; sichtbar: $(fenster_liste)"
  sleep 3
  waehrend=$(rss_kb)
  anfang=$(date +%s%N)
  tasten Escape
  warte_bis fortschritt_weg || fehler "Escape bricht das Laden nicht ab"
  # The program answers again, the selection as it was.
  kopieren_aus_programm ctrl+c
  dauer=$((($(date +%s%N) - anfang) / 1000000))
  gleich "$auswahl" "$KOPIE" "die Auswahl nach dem Abbrechen"
  sleep 2
  nachher=$(rss_kb)
  echo "Speicher (KB): vorher $vorher, beim Abbrechen $waehrend, danach $nachher; Abbrechen bis zur Antwort $dauer ms"
  [ "$waehrend" -gt "$vorher" ] || fehler "das Laden nahm keinen Speicher ($vorher -> $waehrend KB)"
  [ "$nachher" -le $((vorher + vorher / 10)) ] ||
    fehler "der Speicher des abgebrochenen Ladens bleibt: vorher $vorher KB, danach $nachher KB"

  touch -d '2001-01-01' "$DATEN/alt.txt"
  tasten ctrl+s
  warte_bis neu_geschrieben "$DATEN/alt.txt" || fehler "Strg+S schreibt nicht in die alte Datei"
  warte_bis cmp -s "$DATEN/alt.txt" "$DATEN/original.txt" ||
    fehler "das alte Dokument weicht ab: $(cmp "$DATEN/alt.txt" "$DATEN/original.txt" 2>&1)"
}

# What the field shows, looked at on the screen: the main window's picture
# cut to the inside of the text field (TextFeldPlatz in Hauptfenster.h,
# below the menu bar), without the caret's column at its left, which
# blinks, and without the scroll bar, whose handle is as long as the
# document is.
feld_bild() {
  timeout 20 import -window "$HAUPTFENSTER" -crop 800x540+20+32 +repage "$1" 2>/dev/null
}

# The main window once the progress dialog, which bears the same title, has
# gone: a program started with a large file may show the dialog before the
# window manager has made the main window the active one.
hauptfenster_nach_der_arbeit() {
  warte_bis fortschritt_weg || fehler "$1 endet nicht"
  aktiv_warten "Umlautix"
  HAUPTFENSTER=$(aktives_fenster)
}

# The picture holds text: it is not the white of an empty field.
hat_text() { [ "$(convert "$1" -format '%[fx:mean<0.99]' info:)" = 1 ]; }

# Two pictures alike to the pixel.
bilder_gleich() { compare -metric AE "$1" "$2" null: >/dev/null 2>&1; }

# feld_ruhig BILD: the field shows text and holds still (two pictures in
# a row alike); the last one goes to BILD.
feld_ruhig() {
  feld_bild "$E2E_DIR/vorher.png" && hat_text "$E2E_DIR/vorher.png" &&
    feld_bild "$1" && bilder_gleich "$E2E_DIR/vorher.png" "$1"
}

# feld_zeigt BILD: the field shows what BILD shows.
feld_zeigt() { feld_bild "$E2E_DIR/jetzt.png" && bilder_gleich "$1" "$E2E_DIR/jetzt.png"; }

# bild_erwartet BILD WAS: the field shows BILD within the usual wait, or
# the journey fails and keeps both pictures.
bild_erwartet() {
  local bild=$1 was=$2
  E2E_WARTEZEIT=30 warte_bis feld_zeigt "$bild" && return
  if [ -n "${E2E_PROTOKOLL:-}" ]; then
    mkdir -p "$E2E_PROTOKOLL"
    cp "$bild" "$E2E_PROTOKOLL/$E2E_NAME-erwartet.png"
    cp "$E2E_DIR/jetzt.png" "$E2E_PROTOKOLL/$E2E_NAME-gefunden.png"
  fi
  fehler "$was: das Feld zeigt nicht, was es zeigen muss ($(compare -metric AE "$bild" \
"$E2E_DIR/jetzt.png" null: 2>&1) Pixel anders)"
}

# The field after long work shows the document, painted, as the same
# lines of a small document loaded at once are painted: after a load in
# pieces, after a cancelled conversion (the selection as it was), after a
# conversion, after a cancelled load. The references come from a first
# run of the program on the file's first hundred lines, with the same
# steps done at once.
reise_bild() {
  seq 1 300000 | awk '{ printf "Zeile %d: Gr\xf6\xdfe & F\xfc\xdfe, \xc4pfel und \xd6l\r\n", $1 }' \
    >"$DATEN/gross.txt"
  head -n 100 "$DATEN/gross.txt" >"$DATEN/klein.txt"

  programm_starten "$UMLAUTIX" klein.txt
  warte_bis feld_ruhig "$E2E_DIR/text.png" || fehler "die kleine Datei erscheint nicht im Feld"
  tasten ctrl+a
  warte_bis feld_ruhig "$E2E_DIR/markiert.png" && ! bilder_gleich "$E2E_DIR/text.png" "$E2E_DIR/markiert.png" ||
    fehler "Strg+A markiert nichts Sichtbares"
  menue i 2
  warte_bis feld_ruhig "$E2E_DIR/umgewandelt.png" && ! bilder_gleich "$E2E_DIR/markiert.png" "$E2E_DIR/umgewandelt.png" ||
    fehler "die Umwandlung der kleinen Datei ändert das Bild nicht"
  beenden "$PROGRAMM_PID" || true  # ended by its signal
  PROGRAMM_PID=

  programm_starten "$UMLAUTIX" gross.txt
  warte_bis fortschritt_da || fehler "kein Fortschrittsfenster beim Laden; sichtbar: $(fenster_liste)"
  hauptfenster_nach_der_arbeit "das Laden"
  bild_erwartet "$E2E_DIR/text.png" "nach dem Laden in Stücken"
  [ -n "${E2E_PROTOKOLL:-}" ] && mkdir -p "$E2E_PROTOKOLL" &&
    import -window root "$E2E_PROTOKOLL/grosse_datei_geladen.png" 2>/dev/null

  tasten ctrl+a
  bild_erwartet "$E2E_DIR/markiert.png" "nach Strg+A"
  menue i 2
  warte_bis fortschritt_da || fehler "kein Fortschrittsfenster beim Umwandeln; sichtbar: $(fenster_liste)"
  warte_bis aktiv "Umlautix" || fehler "das Fortschrittsfenster wird nicht aktiv"
  tasten Escape
  warte_bis fortschritt_weg || fehler "Escape bricht das Umwandeln nicht ab"
  aktiv_warten "Umlautix"
  bild_erwartet "$E2E_DIR/markiert.png" "nach dem abgebrochenen Umwandeln"

  menue i 2
  warte_bis fortschritt_da || true
  warte_bis fortschritt_weg || fehler "das Umwandeln endet nicht"
  aktiv_warten "Umlautix"
  bild_erwartet "$E2E_DIR/umgewandelt.png" "nach dem Umwandeln"
  [ -n "${E2E_PROTOKOLL:-}" ] && import -window root "$E2E_PROTOKOLL/grosse_datei_umgewandelt.png" 2>/dev/null

  oeffnen_ueber "$DATEN/gross.txt"
  warte_bis fortschritt_da || fehler "kein Fortschrittsfenster beim Laden; sichtbar: $(fenster_liste)"
  warte_bis aktiv "Umlautix" || fehler "das Fortschrittsfenster wird nicht aktiv"
  tasten Escape
  warte_bis fortschritt_weg || fehler "Escape bricht das Laden nicht ab"
  aktiv_warten "Umlautix"
  bild_erwartet "$E2E_DIR/umgewandelt.png" "nach dem abgebrochenen Laden"
  [ -n "${E2E_PROTOKOLL:-}" ] && import -window root "$E2E_PROTOKOLL/grosse_datei_abgebrochen.png" 2>/dev/null
  return 0
}

[ $# -eq 1 ] || { echo "Aufruf: grosse_datei.sh REISE" >&2; exit 2; }
declare -F "reise_$1" >/dev/null || { echo "keine Reise \"$1\"" >&2; exit 2; }
[ -x "${UMLAUTIX:-}" ] || { echo "UMLAUTIX nennt kein Programm" >&2; exit 2; }
e2e_anfang "grosse_datei_$1"
x_starten
"reise_$1"
echo "Reise grosse_datei_$1: bestanden"
