#!/usr/bin/env bash
# Printing as a user meets it: a private CUPS scheduler with a cups-pdf
# printer as its default printer, a wrapped German text printed through
# "&Drucken", and the PDF that the printer writes read back.
# Needs root: the cups-pdf backend runs only as root. UMLAUTIX names the
# program to start.

source "$(dirname "$0")/umgebung.sh"

DRUCKER=Umlautix_E2E

ABSATZ='Über die Brücke gehen täglich viele Fußgänger, und wer genau hinschaut, sieht an ihren Gesichtern, dass die Größe der Stadt ihnen manchmal zu schaffen macht; dennoch bleibt die Brücke ein Ort, an dem man gern für einen Augenblick stehen bleibt und über das Wasser schaut, das schon seit Jahrhunderten unter ihr hindurchfließt, ohne sich um die Sorgen der Menschen zu kümmern.'
SCHLUSS='Zweite Zeile: Äpfel & Öl'

# cups-pdf reads its settings from /etc/cups only; a file of its own for
# this run's instance keeps the system's settings untouched.
cups_pdf_konfiguration_weg() { rm -f "$CUPS_PDF_KONF"; }

cups_starten() {
  local c="$E2E_DIR/cups"
  mkdir -p "$c/etc" "$c/spool/tmp" "$c/cache" "$c/state" "$c/log" "$c/pdf" "$c/pdfspool"
  # The filters run as lp and open the spooled files themselves.
  chmod 755 "$E2E_DIR" "$c" "$c/spool"
  cat >"$c/etc/cupsd.conf" <<EOF
Listen $c/cups.sock
LogLevel info
PageLogFormat job=%j name=[%{job-name}] %P
Browsing No
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cat >"$c/etc/cups-files.conf" <<EOF
ServerRoot $c/etc
RequestRoot $c/spool
TempDir $c/spool/tmp
CacheDir $c/cache
StateDir $c/state
ErrorLog $c/log/error_log
AccessLog $c/log/access_log
PageLog $c/log/page_log
SystemGroup root
Printcap /dev/null
FileDevice No
EOF
  local instanz="umlautix-e2e-$$"
  CUPS_PDF_KONF="/etc/cups/cups-pdf-$instanz.conf"
  E2E_NACHARBEIT=cups_pdf_konfiguration_weg
  cat >"$CUPS_PDF_KONF" <<EOF
Out $c/pdf
AnonDirName $c/pdf
Spool $c/pdfspool
Log $c/log
Grp root
EOF
  PDF_ORDNER="$c/pdf"
  PAGE_LOG="$c/log/page_log"

  cupsd -f -c "$c/etc/cupsd.conf" -s "$c/etc/cups-files.conf" >"$c/log/cupsd.out" 2>&1 &
  E2E_PIDS+=($!)
  export CUPS_SERVER="$c/cups.sock"
  warte_bis scheduler_laeuft || fehler "cupsd startet nicht: $(cat "$c/log/cupsd.out" "$c/log/error_log" 2>/dev/null)"
  # pdftocairo keeps the text of the page readable for pdftotext.
  lpadmin -p "$DRUCKER" -v "cups-pdf:/$instanz" -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd \
    -o pdftops-renderer-default=pdftocairo -E 2>"$c/log/lpadmin.out" ||
    fehler "lpadmin: $(cat "$c/log/lpadmin.out")"
  lpadmin -d "$DRUCKER"
  [ "$(lpstat -d)" = "system default destination: $DRUCKER" ] || fehler "kein Standarddrucker: $(lpstat -d)"
}

scheduler_laeuft() { lpstat -r 2>/dev/null | grep -q 'scheduler is running'; }
auftrag_fertig() {
  [ -z "$(lpstat -W not-completed -o "$DRUCKER")" ] && [ -n "$(lpstat -W completed -o "$DRUCKER")" ] &&
    grep -q ' total$' "$PAGE_LOG" 2>/dev/null
}

[ -x "${UMLAUTIX:-}" ] || { echo "UMLAUTIX nennt kein Programm" >&2; exit 2; }
e2e_anfang drucken
[ "$(id -u)" -eq 0 ] || ueberspringen "die Druckerwarteschlange braucht root (cups-pdf läuft nur als root)"
for werkzeug in cupsd lpadmin lpstat pdftotext; do
  command -v "$werkzeug" >/dev/null || fehler "$werkzeug fehlt: scripts/deps.sh installiert es"
done
[ -x /usr/lib/cups/backend/cups-pdf ] || fehler "cups-pdf fehlt: scripts/deps.sh installiert es"

cups_starten
x_starten
programm_starten
tippen "$ABSATZ

$SCHLUSS"
# A cancelled print dialog starts no job: the one job counted below is
# the confirmed one.
tasten ctrl+p
aktiv_warten "Drucken"
tasten Escape
fenster_weg "Drucken"
aktiv_warten "Umlautix"
tasten ctrl+p
aktiv_warten "Drucken"
# The dialog opens on the default printer; Enter presses "&Drucken".
tasten Return
fenster_weg "Drucken"
E2E_WARTEZEIT=90 warte_bis auftrag_fertig || fehler "der Druckauftrag wird nicht fertig: $(lpstat -W all -o)
$(tail -n 20 "$E2E_DIR/cups/log/error_log")"
aktiv_warten "Umlautix"

# One command, one job, one file.
mapfile -t auftraege < <(lpstat -W completed -o "$DRUCKER")
[ "${#auftraege[@]}" -eq 1 ] || fehler "nicht genau ein Auftrag: ${auftraege[*]}"
auftrag=$(awk '{print $1}' <<<"${auftraege[0]}")
auftrag=${auftrag##*-}
mapfile -t pdfs < <(find "$PDF_ORDNER" -name '*.pdf')
[ "${#pdfs[@]}" -eq 1 ] || fehler "nicht genau eine PDF-Datei: ${pdfs[*]}"
# cups-pdf labels the file with the job's number. The rest of its name
# tells nothing: for a job without a title cups-pdf 3.0.1 takes leftover
# bytes (such as "t-job_1.pdf").
[[ ${pdfs[0]} == *"job_$auftrag.pdf" ]] || fehler "die PDF-Datei gehört nicht zu Auftrag $auftrag: ${pdfs[0]}"

# The job goes to the queue without a document name.
grep -qx "job=$auftrag name=\[\] total" "$PAGE_LOG" ||
  fehler "der Auftrag $auftrag hat einen Namen: $(cat "$PAGE_LOG")"

# The printed lines: the paragraph, broken into several lines, word after
# word in its order, then the last line on its own.
mapfile -t zeilen < <(pdftotext -layout "${pdfs[0]}" - 2>/dev/null | tr -d '\f' | sed 's/^ *//; s/ *$//' | grep -v '^$')
[ "${#zeilen[@]}" -ge 4 ] || fehler "der Absatz wird nicht umbrochen gedruckt: $(printf '[%s]\n' "${zeilen[@]}")"
gleich "$SCHLUSS" "${zeilen[-1]}" "letzte gedruckte Zeile"
ohne_leerraum() { tr -d ' \n\f'; }
gleich "$(printf '%s' "$ABSATZ" | ohne_leerraum)" \
  "$(printf '%s' "${zeilen[@]:0:${#zeilen[@]}-1}" | ohne_leerraum)" "gedruckter Absatz"
[[ ${zeilen[0]} == "Über die Brücke gehen"* ]] || fehler "die erste Zeile beginnt falsch: ${zeilen[0]}"
echo "Reise drucken: bestanden (${#zeilen[@]} Zeilen, $(basename "${pdfs[0]}"))"
