#!/usr/bin/env bash
# The end of the desktop session: a session manager that speaks XSMP
# (xsmp_verwalter, named by XSMP_VERWALTER) ends the session while the
# program holds a changed document. Watched from outside: the question box,
# the file, the program's end, and what the program told the manager.

source "$(dirname "$0")/umgebung.sh"

BRIEF_ALT='Lieber Hans,'
BRIEF_NEU='Lieber Hans, viele Grüße'
BRIEF_NEU_CP1252='Lieber Hans, viele Gr\xfc\xdfe'

# A session manager of its own for each run; the program registers with it
# through SESSION_MANAGER.
verwalter_starten() {
  VERWALTER_LOG="$E2E_DIR/verwalter$((E2E_LAUF + 1)).log"
  rm -f "$E2E_DIR/befehle"
  mkfifo "$E2E_DIR/befehle"
  "$XSMP_VERWALTER" <"$E2E_DIR/befehle" >"$VERWALTER_LOG" 2>&1 &
  E2E_PIDS+=($!)
  exec 4>"$E2E_DIR/befehle"
  warte_bis grep -q '^SESSION_MANAGER=' "$VERWALTER_LOG" ||
    fehler "der Sitzungsverwalter meldet keine Adresse: $(cat "$VERWALTER_LOG")"
  SESSION_MANAGER=$(sed -n 's/^SESSION_MANAGER=//p' "$VERWALTER_LOG")
  export SESSION_MANAGER
}

verwalter_hat() { grep -qx "$1" "$VERWALTER_LOG"; }
verwalter_warten() {
  warte_bis verwalter_hat "$1" || fehler "der Sitzungsverwalter sah kein \"$1\": $(cat "$VERWALTER_LOG")"
}

# The program with the letter opened and a greeting typed; registered with
# the session manager, which has had its first checkpoint without
# interaction: that asks nothing and writes nothing.
mit_brief_starten() {
  verwalter_starten
  printf '%s' "$BRIEF_ALT" >"$DATEN/brief.txt"
  programm_starten
  verwalter_warten angemeldet
  verwalter_warten "gesichert 1"
  tasten ctrl+o
  dateidialog "Öffnen" "$DATEN/brief.txt"
  aktiv_warten "Umlautix"
  tasten ctrl+End
  tippen " viele Grüße"
  touch -d '2001-01-01' "$DATEN/brief.txt"
  touch "$E2E_DIR/vor_dem_ende"
  sichtbar "Bestätigung" && fehler "die erste Sicherung des Verwalters fragt"
  return 0
}

sitzung_beenden() { echo "ende $1" >&4; }

# The question box comes while the session manager waits for the program,
# which asked it for leave to interact: after "die" no session manager waits.
frage_warten() {
  aktiv_warten "Bestätigung"
  verwalter_hat interaktion || fehler "die Frage kommt ohne Erlaubnis des Verwalters"
}

# The program ended by itself and cleanly, its connection closed.
sauber_beendet() {
  ende_warten
  [ "$PROGRAMM_RC" -eq 0 ] || fehler "Exit-Code $PROGRAMM_RC"
  verwalter_warten getrennt
  exec 4>&-
}

unveraendert() {
  neu_geschrieben "$DATEN/brief.txt" && fehler "brief.txt wurde geschrieben"
  bytes_erwartet "$DATEN/brief.txt" "$BRIEF_ALT" "der Brief bleibt"
  local neu
  neu=$(neue_dateien "$E2E_DIR/vor_dem_ende")
  [ -z "$neu" ] || fehler "am Sitzungsende geschrieben: $neu"
}

# "&Ja" in the question box saves to the open file, then the program ends
# with the session.
reise_ja() {
  mit_brief_starten
  sitzung_beenden any
  frage_warten
  tasten alt+j
  sauber_beendet
  bytes_erwartet "$DATEN/brief.txt" "$BRIEF_NEU_CP1252" "am Sitzungsende gespeichert"
  verwalter_hat "gesichert 1" || fehler "kein Erfolg gemeldet: $(cat "$VERWALTER_LOG")"
  verwalter_hat abgebrochen && fehler "das Sitzungsende wurde abgebrochen"
  return 0
}

# "&Nein" writes nothing; the program ends with the session.
reise_nein() {
  mit_brief_starten
  sitzung_beenden any
  frage_warten
  tasten alt+n
  sauber_beendet
  unveraendert
}

# A session manager that allows no interaction: no question, nothing
# written, not even to the open file; the program ends with the session.
reise_ohne_interaktion() {
  mit_brief_starten
  sitzung_beenden none
  warte_bis programm_beendet_ohne_frage || true
  sichtbar "Bestätigung" && fehler "die Frage kommt, obwohl der Verwalter keine Interaktion erlaubt"
  sauber_beendet
  verwalter_hat interaktion && fehler "das Programm bittet um Interaktion"
  unveraendert
}

programm_beendet_ohne_frage() { sichtbar "Bestätigung" || programm_beendet; }

# A save at the session's end that fails shows the error and cancels the
# end of the session: the program and its text stay. The next end of the
# session saves.
reise_fehler() {
  mit_brief_starten
  rm "$DATEN/brief.txt"
  mkdir "$DATEN/brief.txt"
  sitzung_beenden any
  frage_warten
  tasten alt+j
  warte_bis fehlerbox_da || fehler "keine Fehlermeldung; sichtbar: $(fenster_liste)"
  tasten Return
  warte_bis fehlerbox_weg || fehler "die Fehlermeldung bleibt"
  verwalter_warten abgebrochen
  programm_beendet && fehler "das Programm endet trotz des Fehlers"
  aktiv_warten "Umlautix"
  text_des_programms
  gleich "$BRIEF_NEU" "$KOPIE" "Text nach dem Fehler"

  rmdir "$DATEN/brief.txt"
  sitzung_beenden any
  frage_warten
  tasten alt+j
  sauber_beendet
  bytes_erwartet "$DATEN/brief.txt" "$BRIEF_NEU_CP1252" "beim zweiten Sitzungsende gespeichert"
}

# A large file that the program is still loading when the session ends:
# started with it, into the empty document, which has nothing to lose; or
# with "mit_text", opened over a text the user typed.
mit_grosser_datei_starten() {
  # Loading it takes seconds even on a quick machine.
  E2E_WARTEZEIT=240
  verwalter_starten
  local zeile
  zeile=$(printf 'Gr\xf6\xdfe und F\xfc\xdfe: eine Zeile wie viele andere in einer gro\xdfen Datei\r\n')
  { yes "$zeile" || true; } | head -n 3000000 >"$DATEN/gross.txt"
  cp "$DATEN/gross.txt" "$DATEN/original.txt"
  if [ "${1:-}" = mit_text ]; then
    programm_starten
    verwalter_warten angemeldet
    tippen "Merkzettel"
    tasten ctrl+o
    aktiv_warten "Bestätigung"
    tasten alt+n
    dateidialog "Öffnen" "$DATEN/gross.txt"
  else
    programm_starten "$UMLAUTIX" gross.txt
    verwalter_warten angemeldet
  fi
  warte_bis fortschritt_da || fehler "kein Fortschrittsfenster beim Laden; sichtbar: $(fenster_liste)"
  touch "$E2E_DIR/vor_dem_ende"
}
fortschritt_da() { [ "$(anzahl_sichtbar "Umlautix")" -ge 2 ]; }

# Without interaction the session's end stops the load at once: the
# program ends within seconds, not after the whole file, and writes nothing.
reise_ohne_interaktion_beim_laden() {
  mit_grosser_datei_starten
  sitzung_beenden none
  local frist=$((SECONDS + 10))
  until programm_beendet; do
    [ "$SECONDS" -lt "$frist" ] || fehler "das Programm lädt weiter, statt mit der Sitzung zu enden"
    sleep 0.1
  done
  sauber_beendet
  verwalter_hat interaktion && fehler "das Programm bittet um Interaktion"
  local neu
  neu=$(neue_dateien "$E2E_DIR/vor_dem_ende")
  [ -z "$neu" ] || fehler "am Sitzungsende geschrieben: $neu"
}

# With interaction, but nothing to lose (the empty document, the file
# still loading into it), there is nothing to ask: the load stops and the
# program ends with the session, writing nothing.
reise_interaktion_beim_laden_ohne_verlust() {
  mit_grosser_datei_starten
  sitzung_beenden any
  local frist=$((SECONDS + 30))
  until programm_beendet; do
    sichtbar "Bestätigung" && fehler "die Frage kommt, obwohl nichts verloren geht"
    [ "$SECONDS" -lt "$frist" ] || fehler "das Programm lädt weiter, statt mit der Sitzung zu enden"
    sleep 0.1
  done
  sauber_beendet
  verwalter_hat abgebrochen && fehler "das Sitzungsende wurde abgelehnt: $(cat "$VERWALTER_LOG")"
  local neu
  neu=$(neue_dateien "$E2E_DIR/vor_dem_ende")
  [ -z "$neu" ] || fehler "am Sitzungsende geschrieben: $neu"
}

# With interaction and a text to lose, the session's end is refused while
# the load runs, and the progress dialog says why; the load goes on to the
# end, the document is the file, and the next end of the session asks as
# always.
reise_interaktion_beim_laden() {
  mit_grosser_datei_starten mit_text
  sitzung_beenden any
  verwalter_warten abgebrochen
  sichtbar "Bestätigung" && fehler "die Frage kommt während des Ladens"
  [ -n "${E2E_PROTOKOLL:-}" ] && mkdir -p "$E2E_PROTOKOLL" &&
    import -window root "$E2E_PROTOKOLL/sitzung_interaktion_beim_laden.png" 2>/dev/null
  warte_bis fortschritt_weg || fehler "das Laden endet nicht"
  programm_beendet && fehler "das Programm endet trotz der abgelehnten Sitzung"
  aktiv_warten "Umlautix"
  touch -d '2001-01-01' "$DATEN/gross.txt"
  tasten ctrl+s
  warte_bis neu_geschrieben "$DATEN/gross.txt" || fehler "Strg+S schreibt nicht"
  warte_bis cmp -s "$DATEN/gross.txt" "$DATEN/original.txt" ||
    fehler "die Datei weicht nach dem Laden ab: $(cmp "$DATEN/gross.txt" "$DATEN/original.txt" 2>&1)"
  sitzung_beenden any
  frage_warten
  tasten alt+n
  sauber_beendet
}
fortschritt_weg() { [ "$(anzahl_sichtbar "Umlautix")" = 1 ]; }

[ $# -eq 1 ] || { echo "Aufruf: sitzung.sh REISE" >&2; exit 2; }
declare -F "reise_$1" >/dev/null || { echo "keine Reise \"$1\"" >&2; exit 2; }
[ -x "${UMLAUTIX:-}" ] || { echo "UMLAUTIX nennt kein Programm" >&2; exit 2; }
[ -x "${XSMP_VERWALTER:-}" ] || { echo "XSMP_VERWALTER nennt keinen Sitzungsverwalter" >&2; exit 2; }
e2e_anfang "sitzung_$1"
x_starten
"reise_$1"
echo "Reise sitzung_$1: bestanden"
