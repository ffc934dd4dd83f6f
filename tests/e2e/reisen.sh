#!/usr/bin/env bash
# The program as a user meets it: reisen.sh NAME runs one journey on a
# private X server, driving the real program only from outside.
# UMLAUTIX names the program to start.

source "$(dirname "$0")/umgebung.sh"

# Menu positions of the items without a letter of their own.
HIN_MIT_KLAMMER=1
HIN_OHNE_KLAMMER=2
RUECK=5
SPEICHERN_UNTER=4

# The German text of the first two journeys, as typed and as stored
# (Windows-1252) before and after "&&, ä, ö, ü, ß umwandeln".
DEUTSCH='Größe & Füße: Äpfel, Öl, Übel <b>x</b>
zweite Zeile ß'
DEUTSCH_CP1252='Gr\xf6\xdfe & F\xfc\xdfe: \xc4pfel, \xd6l, \xdcbel <b>x</b>\r\nzweite Zeile \xdf'
DEUTSCH_HTML='Gr&ouml;&szlig;e &amp; F&uuml;&szlig;e: &Auml;pfel, &Ouml;l, &Uuml;bel <b>x</b>\r\nzweite Zeile &szlig;'

# Typed text with umlauts lands as Windows-1252; converted, it is saved
# through "Speichern unter" into a new .html file.
reise_umwandeln_speichern() {
  programm_starten
  tippen "$DEUTSCH"

  menue d "$SPEICHERN_UNTER"
  dateidialog "Datei Speichern" "$DATEN/roh.txt"
  warte_bis datei_da "$DATEN/roh.txt" || fehler "roh.txt wird nicht geschrieben"
  bytes_erwartet "$DATEN/roh.txt" "$DEUTSCH_CP1252" "getippter Text"

  aktiv_warten "Umlautix"
  menue i "$HIN_OHNE_KLAMMER"
  menue d "$SPEICHERN_UNTER"
  dateidialog "Datei Speichern" "$DATEN/seite.html"
  warte_bis datei_da "$DATEN/seite.html" || fehler "seite.html wird nicht geschrieben"
  bytes_erwartet "$DATEN/seite.html" "$DEUTSCH_HTML" "umgewandelter Text"
  bytes_erwartet "$DATEN/roh.txt" "$DEUTSCH_CP1252" "die erste Datei bleibt"
}

# An .html file opened again: the backward conversion warns first; "&Nein"
# changes nothing, "&Ja" brings the umlauts back.
reise_oeffnen_warnung() {
  printf '%b' "$DEUTSCH_HTML" >"$DATEN/seite.html"
  programm_starten
  tippen "Notiz"

  tasten ctrl+o
  aktiv_warten "Bestätigung"
  tasten alt+n
  dateidialog "Öffnen" "$DATEN/seite.html"
  aktiv_warten "Umlautix"
  text_des_programms
  gleich "$(printf '%b' "$DEUTSCH_HTML" | tr -d '\r')" "$KOPIE" "geöffneter Text"

  menue i "$RUECK"
  aktiv_warten "Warnung!"
  tasten alt+n
  fenster_weg "Warnung!"
  aktiv_warten "Umlautix"
  text_des_programms
  gleich "$(printf '%b' "$DEUTSCH_HTML" | tr -d '\r')" "$KOPIE" "Text nach \"Nein\""
  touch -d '2001-01-01' "$DATEN/seite.html"
  tasten ctrl+s
  warte_bis neu_geschrieben "$DATEN/seite.html" || fehler "Strg+S schreibt nicht"
  bytes_erwartet "$DATEN/seite.html" "$DEUTSCH_HTML" "gespeichert nach \"Nein\""

  menue i "$RUECK"
  aktiv_warten "Warnung!"
  tasten alt+j
  fenster_weg "Warnung!"
  aktiv_warten "Umlautix"
  text_des_programms
  gleich "$DEUTSCH" "$KOPIE" "Text nach \"Ja\""
  tasten ctrl+s
  warte_bis datei_groesse_ist "$DATEN/seite.html" "$(printf '%b' "$DEUTSCH_CP1252" | wc -c)" ||
    fehler "Strg+S schreibt den zurückgewandelten Text nicht"
  bytes_erwartet "$DATEN/seite.html" "$DEUTSCH_CP1252" "gespeichert nach \"Ja\""
}

# A file with all 256 byte values goes through open and save unchanged,
# apart from its line breaks, which become CR LF.
reise_alle_bytes() {
  local i
  for i in $(seq 0 255); do printf "\\$(printf %03o "$i")"; done >"$DATEN/alle.bin"
  printf 'CR LF\r\nLF CR\n\rCR CR LF\r\r\nEnde' >>"$DATEN/alle.bin"
  local erwartet='' b
  for i in $(seq 0 255); do
    b=$(printf '\\x%02x' "$i")
    case $i in 10 | 13) b='\r\n' ;; esac
    erwartet+=$b
  done
  erwartet+='CR LF\r\nLF CR\r\n\r\nCR CR LF\r\n\r\nEnde'

  programm_starten
  # Nothing typed and no file: "&Öffnen" goes straight to the dialog.
  tasten ctrl+o
  dateidialog "Öffnen" "$DATEN/alle.bin"
  sichtbar "Bestätigung" && fehler "die Frage kommt ohne Text und Datei"
  aktiv_warten "Umlautix"
  tasten ctrl+s
  warte_bis datei_groesse_ist "$DATEN/alle.bin" "$(printf '%b' "$erwartet" | wc -c)" ||
    fehler "Strg+S schreibt die Datei nicht mit CR LF"
  bytes_erwartet "$DATEN/alle.bin" "$erwartet" "alle Bytes"
}

# Select and copy, read from outside; put text on the clipboard from
# outside and paste it.
reise_zwischenablage() {
  programm_starten
  tippen "Erste Zeile mit Öl
Zweite: äöü ÄÖÜ ß € „Zitat“"
  # The second line alone: Shift+Home from the end.
  kopieren_aus_programm shift+Home ctrl+c
  gleich 'Zweite: äöü ÄÖÜ ß € „Zitat“' "$KOPIE" "kopierte Auswahl"

  text_des_programms
  gleich 'Erste Zeile mit Öl
Zweite: äöü ÄÖÜ ß € „Zitat“' "$KOPIE" "kopierter ganzer Text"

  zwischenablage_setzen 'Eingefügt: Soße & Brühe
letzte Zeile'
  tasten ctrl+End Return ctrl+v
  text_des_programms
  gleich 'Erste Zeile mit Öl
Zweite: äöü ÄÖÜ ß € „Zitat“
Eingefügt: Soße & Brühe
letzte Zeile' "$KOPIE" "Text nach dem Einfügen"

  # Pasted breaks are stored as CR LF like typed ones.
  menue d "$SPEICHERN_UNTER"
  dateidialog "Datei Speichern" "$DATEN/ablage.txt"
  warte_bis datei_da "$DATEN/ablage.txt" || fehler "ablage.txt wird nicht geschrieben"
  bytes_erwartet "$DATEN/ablage.txt" \
    'Erste Zeile mit \xd6l\r\nZweite: \xe4\xf6\xfc \xc4\xd6\xdc \xdf \x80 \x84Zitat\x93\r\nEingef\xfcgt: So\xdfe & Br\xfche\r\nletzte Zeile' \
    "gespeicherter Text"

  # Cut moves the selection to the clipboard.
  aktiv_warten "Umlautix"
  kopieren_aus_programm ctrl+a ctrl+x
  gleich 'Erste Zeile mit Öl
Zweite: äöü ÄÖÜ ß € „Zitat“
Eingefügt: Soße & Brühe
letzte Zeile' "$KOPIE" "ausgeschnittener Text"
  tasten ctrl+s
  warte_bis datei_groesse_ist "$DATEN/ablage.txt" 0 || fehler "nach dem Ausschneiden bleibt Text"
}

# Ending the program: "&Beenden" with text and no file shows the prompt
# window first, then the question box; "&Beenden" without text and closing
# the frame show only the question box. "&Nein" and Escape both end the
# program cleanly without writing anything.
reise_beenden() {
  local text ende prompt antwort neu
  while IFS='|' read -r text ende prompt antwort; do
    programm_starten
    if [ -n "$text" ]; then tippen "$text"; fi
    tasten $ende
    if [ "$prompt" = ja ]; then
      aktiv_warten "Änderungen speichern?"
      tasten alt+n
      fenster_weg "Änderungen speichern?"
    fi
    aktiv_warten "Bestätigung"
    sichtbar "Änderungen speichern?" && fehler "das Speicherfenster steht neben der Frage ($ende)"
    tasten "$antwort"
    ende_warten
    [ "$PROGRAMM_RC" -eq 0 ] || fehler "Exit-Code $PROGRAMM_RC nach \"$ende\" mit Text \"$text\""
    neu=$(neue_dateien | head -n1)
    [ -z "$neu" ] || fehler "beim Beenden geschrieben: $neu"
  done <<'TABELLE'
Tschüß, bis morgen!|alt+d b|ja|alt+n
|alt+d b|nein|alt+n
|alt+F4|nein|Escape
Noch nicht gespeichert|alt+F4|nein|alt+n
TABELLE
}

# "&Ja" in the question box at the end with no file name: the save dialog
# comes, the text is written, and the program ends.
reise_beenden_speichern() {
  programm_starten
  tippen "Zum Schluss gesichert: Grüße"
  tasten alt+F4
  aktiv_warten "Bestätigung"
  tasten alt+j
  dateidialog "Datei Speichern" "$DATEN/schluss.txt"
  ende_warten
  [ "$PROGRAMM_RC" -eq 0 ] || fehler "Exit-Code $PROGRAMM_RC"
  bytes_erwartet "$DATEN/schluss.txt" 'Zum Schluss gesichert: Gr\xfc\xdfe' "beim Beenden gespeichert"
}

# A warning window closed through its frame converts nothing and gives the
# main window back; while it is shown, the main window's shortcuts are dead
# even when the user brings the main window to the front.
reise_warnung_rahmen() {
  printf '<p>Gr\xfc\xdfe & "Hallo"</p>' >"$DATEN/gruss.htm"
  programm_starten
  tasten ctrl+o
  dateidialog "Öffnen" "$DATEN/gruss.htm"
  aktiv_warten "Umlautix"
  touch -d '2001-01-01' "$DATEN/gruss.htm"

  menue i "$HIN_MIT_KLAMMER"
  aktiv_warten "Warnung!"
  xdotool windowactivate "$HAUPTFENSTER"
  warte_bis aktiv "Umlautix" || fehler "das Hauptfenster kommt nicht nach vorn"
  tasten ctrl+s
  sichtbar "Warnung!" || fehler "die Warnung ist verschwunden"

  xdotool windowactivate "$(fenster_ids "$(titel_muster "Warnung!")" | head -n1)"
  aktiv_warten "Warnung!"
  tasten alt+F4
  fenster_weg "Warnung!"
  aktiv_warten "Umlautix"
  # The program handles its input in order: Strg+S came before the close.
  neu_geschrieben "$DATEN/gruss.htm" && fehler "Strg+S speichert, während die Warnung offen ist"
  # The whole text stays selected: copying without selecting takes it all.
  kopieren_aus_programm ctrl+c
  gleich '<p>Grüße & "Hallo"</p>' "$KOPIE" "Text nach dem Schließen der Warnung"

  menue i "$HIN_MIT_KLAMMER"
  aktiv_warten "Warnung!"
  tasten alt+j
  fenster_weg "Warnung!"
  aktiv_warten "Umlautix"
  tasten ctrl+s
  warte_bis neu_geschrieben "$DATEN/gruss.htm" || fehler "Strg+S schreibt nicht"
  bytes_erwartet "$DATEN/gruss.htm" '&lt;p&gt;Gr&uuml;&szlig;e &amp; &quot;Hallo&quot;&lt;/p&gt;' \
    "nach \"Ja\" gespeichert"
}

# While the warning blocks it, the main window cannot be closed through its
# frame: no question box, the program runs on, the warning stays. Once the
# warning is answered, the same close asks the question as usual.
reise_warnung_hauptfenster_schliessen() {
  printf 'Gr\xfc\xdfe & <b>Hallo</b>' >"$DATEN/gruss.htm"
  programm_starten
  tasten ctrl+o
  dateidialog "Öffnen" "$DATEN/gruss.htm"
  aktiv_warten "Umlautix"

  menue i "$HIN_MIT_KLAMMER"
  aktiv_warten "Warnung!"
  rahmen_schliessen "$HAUPTFENSTER"
  bleibt_aus frage_oder_ende ||
    fehler "das gesperrte Hauptfenster nimmt das Schließen an; sichtbar: $(fenster_liste)"
  sichtbar "Warnung!" || fehler "die Warnung ist verschwunden"
  sichtbar "Umlautix" || fehler "das Hauptfenster ist verschwunden"

  aktiv_warten "Warnung!"
  tasten alt+n
  fenster_weg "Warnung!"
  aktiv_warten "Umlautix"
  sichtbar "Bestätigung" && fehler "nach der Warnung kommt die Frage zum Beenden"
  text_des_programms
  gleich 'Grüße & <b>Hallo</b>' "$KOPIE" "Text nach der Warnung"

  rahmen_schliessen "$HAUPTFENSTER"
  aktiv_warten "Bestätigung"
  tasten alt+n
  ende_warten
  [ "$PROGRAMM_RC" -eq 0 ] || fehler "Exit-Code $PROGRAMM_RC"
}

frage_oder_ende() { sichtbar "Bestätigung" || programm_beendet; }

# A save that fails shows the error box over the main window; the text
# survives, and the next save to a good place writes it.
reise_fehler_speichern() {
  programm_starten
  tippen "Bitte nicht verlieren: Öl"
  menue d "$SPEICHERN_UNTER"
  # The save dialog takes a name in a folder that does not exist.
  dateidialog "Datei Speichern" "$DATEN/fehlt/neu.txt"
  warte_bis fehlerbox_da || fehler "keine Fehlermeldung; sichtbar: $(fenster_liste)"
  tasten Return
  warte_bis fehlerbox_weg || fehler "die Fehlermeldung bleibt"
  aktiv_warten "Umlautix"
  text_des_programms
  gleich "Bitte nicht verlieren: Öl" "$KOPIE" "Text nach dem Fehler"

  menue d "$SPEICHERN_UNTER"
  dateidialog "Datei Speichern" "$DATEN/gerettet.txt"
  warte_bis datei_da "$DATEN/gerettet.txt" || fehler "gerettet.txt wird nicht geschrieben"
  bytes_erwartet "$DATEN/gerettet.txt" 'Bitte nicht verlieren: \xd6l' "gerettete Datei"
  [ ! -e "$DATEN/fehlt" ] || fehler "der fehlende Ordner wurde angelegt"
}

# "&Neu" with text: the prompt window, "&Ja", the save dialog; the text is
# saved and the document is empty and without a file afterwards.
reise_neu() {
  programm_starten
  tippen "Entwurf für später"
  tasten alt+d n
  aktiv_warten "Änderungen speichern?"
  tasten alt+j
  dateidialog "Datei Speichern" "$DATEN/entwurf.txt"
  warte_bis datei_da "$DATEN/entwurf.txt" || fehler "entwurf.txt wird nicht geschrieben"
  bytes_erwartet "$DATEN/entwurf.txt" 'Entwurf f\xfcr sp\xe4ter' "gespeicherter Entwurf"
  fenster_weg "Änderungen speichern?"
  aktiv_warten "Umlautix"

  # No file name is left: "&Speichern" asks for one, and cancelling writes
  # nothing.
  tasten ctrl+s
  aktiv_warten "Datei Speichern"
  tasten Escape
  fenster_weg "Datei Speichern"
  # No text is left: "&Beenden" goes straight to the question box.
  aktiv_warten "Umlautix"
  tasten ctrl+q
  aktiv_warten "Bestätigung"
  sichtbar "Änderungen speichern?" && fehler "nach \"Neu\" ist noch Text da"
  tasten alt+n
  ende_warten
  [ "$PROGRAMM_RC" -eq 0 ] || fehler "Exit-Code $PROGRAMM_RC"
  bytes_erwartet "$DATEN/entwurf.txt" 'Entwurf f\xfcr sp\xe4ter' "der Entwurf bleibt"
}

# The main menu's shortcuts act while the help window is the active window.
reise_hilfe_kuerzel() {
  programm_starten
  tippen "Text aus dem Hilfefenster gespeichert"
  tasten alt+h h
  aktiv_warten "Umlautix-Hilfe"
  tasten ctrl+s
  dateidialog "Datei Speichern" "$DATEN/aus-hilfe.txt"
  warte_bis datei_da "$DATEN/aus-hilfe.txt" || fehler "Strg+S im Hilfefenster speichert nicht"
  bytes_erwartet "$DATEN/aus-hilfe.txt" 'Text aus dem Hilfefenster gespeichert' "gespeicherter Text"
  # Its button only hides it.
  aktiv_warten "Umlautix-Hilfe"
  tasten alt+o
  fenster_weg "Umlautix-Hilfe"
  sichtbar "Umlautix" || fehler "das Hauptfenster ist weg"
}

# Started with a file, as a file manager's "Öffnen mit" starts it: a
# Windows-1252 text opens as the open file, which Strg+S writes back; an
# HTML file makes the backward conversion warn; a missing file shows the
# error and leaves the empty document with no file name. A wrong call
# shows its usage and opens no window.
ohne_speichern_schliessen() {
  tasten alt+F4
  aktiv_warten "Bestätigung"
  tasten alt+n
  ende_warten
}

reise_start_mit_datei() {
  printf '%b' "$DEUTSCH_CP1252" >"$DATEN/brief.txt"
  programm_starten "$UMLAUTIX" brief.txt
  text_des_programms
  gleich "$(printf '%b' "$DEUTSCH_CP1252" | iconv -f WINDOWS-1252 -t UTF-8 | tr -d '\r')" "$KOPIE" \
    "die Datei vom Start"
  tasten ctrl+End
  tippen "!"
  touch -d '2001-01-01' "$DATEN/brief.txt"
  tasten ctrl+s
  bytes_erwartet "$DATEN/brief.txt" "$DEUTSCH_CP1252!" "Strg+S nach dem Start mit der Datei"
  ohne_speichern_schliessen

  printf '%b' "$DEUTSCH_HTML" >"$DATEN/seite.html"
  programm_starten "$UMLAUTIX" "$DATEN/seite.html"
  menue i "$RUECK"
  aktiv_warten "Warnung!"
  tasten alt+n
  fenster_weg "Warnung!"
  aktiv_warten "Umlautix"
  text_des_programms
  gleich "$(printf '%b' "$DEUTSCH_HTML" | tr -d '\r')" "$KOPIE" "die HTML-Datei nach Nein"
  ohne_speichern_schliessen

  programm_starten "$UMLAUTIX" fehlt.txt
  warte_bis fehlerbox_da || fehler "keine Fehlermeldung für die fehlende Datei; sichtbar: $(fenster_liste)"
  tasten Return
  warte_bis fehlerbox_weg || fehler "die Fehlermeldung bleibt"
  aktiv_warten "Umlautix"
  tippen "neu"
  tasten ctrl+s
  # No open file name: Strg+S asks where to save.
  aktiv_warten "Datei Speichern"
  tasten Escape
  fenster_weg "Datei Speichern"
  datei_da "$DATEN/fehlt.txt" && fehler "fehlt.txt wurde angelegt"
  ohne_speichern_schliessen

  local rc=0
  (cd "$DATEN" && "$UMLAUTIX" brief.txt seite.html) >"$E2E_DIR/aufruf.out" 2>"$E2E_DIR/aufruf.err" || rc=$?
  gleich 2 "$rc" "Exit-Code bei zwei Dateien"
  gleich "Aufruf: umlautix [DATEI]" "$(cat "$E2E_DIR/aufruf.err")" "Aufrufzeile"
  [ ! -s "$E2E_DIR/aufruf.out" ] || fehler "auf der Standardausgabe: $(cat "$E2E_DIR/aufruf.out")"
  rc=0
  "$UMLAUTIX" --hilfe >/dev/null 2>&1 || rc=$?
  gleich 2 "$rc" "Exit-Code bei einer Option"
  # An empty name names no file: a wrong call, not a file that is missing.
  rc=0
  "$UMLAUTIX" "" >/dev/null 2>"$E2E_DIR/aufruf.err" || rc=$?
  gleich 2 "$rc" "Exit-Code bei einem leeren Namen"
  gleich "Aufruf: umlautix [DATEI]" "$(cat "$E2E_DIR/aufruf.err")" "Aufrufzeile bei einem leeren Namen"
  gleich 0 "$(anzahl_sichtbar "Umlautix")" "sichtbare Fenster nach falschem Aufruf"
}

[ $# -eq 1 ] || { echo "Aufruf: reisen.sh REISE" >&2; exit 2; }
declare -F "reise_$1" >/dev/null || { echo "keine Reise \"$1\"" >&2; exit 2; }
[ -x "${UMLAUTIX:-}" ] || { echo "UMLAUTIX nennt kein Programm" >&2; exit 2; }
e2e_anfang "$1"
x_starten
"reise_$1"
echo "Reise $1: bestanden"
