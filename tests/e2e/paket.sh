#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack from the build
# folder, checked with lintian and appstreamcli, unpacked into a scratch root
# and started there; then, as root, installed into this system with apt-get,
# started from /usr/bin and purged again, leaving nothing behind. Without
# root the test ends as skipped after the checks that need none.
# UMLAUTIX_BUILD names the build folder.

source "$(dirname "$0")/umgebung.sh"

[ -f "${UMLAUTIX_BUILD:-}/CPackConfig.cmake" ] || { echo "UMLAUTIX_BUILD nennt keinen Build-Ordner" >&2; exit 2; }
e2e_anfang paket
for werkzeug in cpack dpkg-deb desktop-file-validate identify lintian appstreamcli flock man; do
  command -v "$werkzeug" >/dev/null || fehler "$werkzeug fehlt: scripts/deps.sh installiert es"
done
bash_completion=/usr/share/bash-completion/bash_completion
[ -f "$bash_completion" ] || fehler "bash-completion fehlt: scripts/deps.sh installiert es"

(cd "$E2E_DIR" && cpack -G DEB -B "$E2E_DIR/paket" --config "$UMLAUTIX_BUILD/CPackConfig.cmake") \
  >"$E2E_DIR/cpack.log" 2>&1 || fehler "cpack: $(tail -n 20 "$E2E_DIR/cpack.log")"
mapfile -t debs < <(find "$E2E_DIR/paket" -maxdepth 1 -name '*.deb')
[ "${#debs[@]}" -eq 1 ] || fehler "nicht genau ein Paket: ${debs[*]}"
deb=${debs[0]}
gleich "umlautix_1.0_$(dpkg --print-architecture).deb" "$(basename "$deb")" "Dateiname des Pakets"

feld() { dpkg-deb -f "$deb" "$1"; }
zustand() { dpkg-query -W -f='${db:Status-Status}' umlautix 2>/dev/null || true; }
nicht_im_system() { case "$(zustand)" in '' | not-installed) return 0 ;; *) return 1 ;; esac; }
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -y -o DPkg::Lock::Timeout=120 "$@"; }
entfernen() { apt_get purge umlautix >>"$E2E_DIR/apt.log" 2>&1; }
# Ends the program the way a user does: "Beenden", then "Nein" to saving.
beenden_ohne_speichern() {
  tasten ctrl+q
  aktiv_warten "Bestätigung"
  tasten alt+n
  ende_warten
  [ "$PROGRAMM_RC" -eq 0 ] || fehler "$1 endet mit $PROGRAMM_RC"
}

gleich umlautix "$(feld Package)" "Package"
gleich 1.0 "$(feld Version)" "Version"
gleich "$(dpkg --print-architecture)" "$(feld Architecture)" "Architecture"
# Every package it depends on or recommends is one this machine runs the
# program with (so apt-get below fetches nothing), and Depends holds both
# what the binaries link and what Qt loads later.
paketnamen() { sed 's/([^)]*)//g; s/[|,]/\n/g; s/ //g' <<<"$(feld "$1")" | grep .; }
for name in $(paketnamen Depends) $(paketnamen Recommends); do
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' ||
    fehler "$name aus Depends oder Recommends ist nicht installiert"
done
for noetig in libc6 libqt6gui6 libqt6widgets6 libqt6printsupport6 qt6-translations-l10n fonts-liberation; do
  paketnamen Depends | grep -qx "$noetig" || fehler "Depends nennt $noetig nicht: $(feld Depends)"
done

# Debian's own checker, errors to pedantic hints alike: it must say nothing.
# (As root it warns on standard error that it runs as root.)
lintian_rc=0
lintian --display-info --pedantic "$deb" >"$E2E_DIR/lintian.txt" 2>"$E2E_DIR/lintian.err" || lintian_rc=$?
[ ! -s "$E2E_DIR/lintian.txt" ] || fehler "lintian meldet:
$(cat "$E2E_DIR/lintian.txt")"
[ "$lintian_rc" -eq 0 ] || fehler "lintian endet mit $lintian_rc: $(cat "$E2E_DIR/lintian.err")"

wurzel="$E2E_DIR/wurzel"
dpkg-deb -x "$deb" "$wurzel"
programm="$wurzel/usr/bin/umlautix"
desktop="$wurzel/usr/share/applications/umlautix.desktop"
metainfo="$wurzel/usr/share/metainfo/example.elbsoft.umlautix.metainfo.xml"
for datei in "$programm" "$wurzel/usr/bin/umlautix-umwandeln" "$desktop" "$metainfo" \
    "$wurzel/usr/share/doc/umlautix/copyright" "$wurzel/usr/share/doc/umlautix/changelog.gz"; do
  [ -f "$datei" ] || fehler "fehlt im Paket: ${datei#"$wurzel"}"
done
[ -x "$programm" ] || fehler "umlautix ist nicht ausführbar"
! ldd "$programm" | grep -q 'not found' || fehler "fehlende Bibliotheken: $(ldd "$programm" | grep 'not found')"

desktop-file-validate "$desktop" || fehler "umlautix.desktop ist ungültig"
# A file manager offers the program for text and HTML files and hands it
# the one file chosen.
gleich "Exec=umlautix %f" "$(grep '^Exec=' "$desktop")" "Exec im Menüeintrag"
gleich "MimeType=text/plain;text/html;" "$(grep '^MimeType=' "$desktop")" "MimeType im Menüeintrag"
gleich "Icon=umlautix" "$(grep '^Icon=' "$desktop")" "Icon im Menüeintrag"
for kante in 32 48 64 128; do
  symbol="$wurzel/usr/share/icons/hicolor/${kante}x${kante}/apps/umlautix.png"
  [ -f "$symbol" ] || fehler "fehlt im Paket: ${symbol#"$wurzel"}"
  gleich "PNG ${kante}x${kante}" "$(identify -format '%m %wx%h' "$symbol")" "das Symbol in $kante Pixeln"
done

# appstreamcli fails on errors and warnings; its hints stay in the log.
appstreamcli validate --no-net "$metainfo" >"$E2E_DIR/appstream.txt" 2>&1 ||
  fehler "appstreamcli validate: $(cat "$E2E_DIR/appstream.txt")"
gleich "text/html
text/plain" "$(sed -n 's:.*<mediatype>\(.*\)</mediatype>.*:\1:p' "$metainfo" | sort)" \
  "die Medientypen der AppStream-Beschreibung"
starter=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ -f "$wurzel/usr/share/applications/$starter" ] ||
  fehler "die AppStream-Beschreibung startet \"$starter\", das Paket hat keinen solchen Menüeintrag"

# vervollstaendigt ZEILE [DATEI]: what bash offers for the last word of the
# command line ZEILE (a line ending in a blank asks for a new word), one
# offer a line, with Debian's bash-completion loaded, in a folder that holds
# seite.html and the folder seiten. The command's completion is read from
# DATEI, or else from where bash-completion finds it on first use.
mkdir -p "$E2E_DIR/vervollstaendigung/seiten"
: >"$E2E_DIR/vervollstaendigung/seite.html"
vervollstaendigt() {
  (cd "$E2E_DIR/vervollstaendigung" && bash --norc --noprofile -c '
    source "$1" || exit 3
    zeile=$2
    read -r -a COMP_WORDS <<<"${zeile//=/ = }"
    [[ $zeile == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$zeile COMP_POINT=${#zeile}
    if [ -n "$3" ]; then source "$3"; else _completion_loader "${COMP_WORDS[0]}"; fi
    funktion=$(complete -p "${COMP_WORDS[0]}" 2>/dev/null | sed -n "s/.*-F \([^ ]*\) .*/\1/p")
    [ -n "$funktion" ] || { echo "keine Vervollständigung für ${COMP_WORDS[0]}"; exit 0; }
    "$funktion" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}" 2>/dev/null
    printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$bash_completion" "$1" "${2:-}")
}
# Zeile|erwartet (one offer a line, sorted)
vervollstaendigungen=(
  "umlautix-umwandeln --vor|--vor-ort"
  "umlautix-umwandeln --ru|--rueckwaerts"
  "umlautix-umwandeln -k |auto
cp1252
utf-8"
  "umlautix-umwandeln --kodierung=u|utf-8"
  "umlautix-umwandeln --kod|--kodierung="
  "umlautix-umwandeln -i sei|seite.html
seiten"
  "umlautix-umwandeln -k utf-8 -p seiten/|"
  "umlautix sei|seite.html
seiten"
  "umlautix -|"
  "umlautix seite.html |"
)
vervollstaendigung_pruefen() {
  local zeile erwartet vervollstaendigung
  for vervollstaendigung in "${vervollstaendigungen[@]}"; do
    zeile=${vervollstaendigung%%|*} erwartet=${vervollstaendigung#*|}
    local befehl=${zeile%% *}
    gleich "$erwartet" "$(vervollstaendigt "$zeile" "${1:+$1/$befehl}")" "bash vervollständigt »$zeile« ($2)"
  done
}
for befehl in umlautix umlautix-umwandeln; do
  [ -f "$wurzel/usr/share/bash-completion/completions/$befehl" ] ||
    fehler "fehlt im Paket: /usr/share/bash-completion/completions/$befehl"
done
vervollstaendigung_pruefen "$wurzel/usr/share/bash-completion/completions" "aus dem ausgepackten Paket"

x_starten
programm_starten "$programm"
beenden_ohne_speichern "das ausgepackte Programm"

[ "$(id -u)" -eq 0 ] || ueberspringen "nur root installiert das Paket; alles andere ist bestanden"

# One run at a time installs and removes the package, whichever build
# folder it comes from; the lock goes with the script's end.
exec 9>/run/lock/umlautix-e2e-paket.lock
flock -w 240 9 || fehler "ein anderer Lauf installiert das Paket seit vier Minuten"
nicht_im_system ||
  fehler "umlautix ist schon im System ($(zustand)); der Test installiert und entfernt es selbst, also erst: apt-get purge umlautix"

# What the package would bring that is not there yet must be gone again
# after the purge.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's:^\./:/:; s:/$::' | grep -v '^/*$' >"$E2E_DIR/inhalt"
while read -r pfad; do
  [ -e "$pfad" ] || echo "$pfad"
done <"$E2E_DIR/inhalt" >"$E2E_DIR/neu"
grep -qx /usr/bin/umlautix "$E2E_DIR/neu" || fehler "/usr/bin/umlautix gibt es schon ohne das Paket"

# From here on a failure still removes the package.
E2E_NACHARBEIT=entfernen
apt_get install "$deb" >"$E2E_DIR/apt.log" 2>&1 || fehler "apt-get install: $(tail -n 20 "$E2E_DIR/apt.log")"
gleich installed "$(zustand)" "Zustand nach apt-get install"
for name in $(ls "$wurzel/usr/bin"); do
  gleich "/usr/bin/$name" "$(command -v "$name")" "$name im Suchpfad"
  gleich "/usr/share/man/man1/$name.1.gz" "$(man -w "$name" 2>&1)" "die Handbuchseite von $name"
done
gleich 'B&auml;r &amp; &Ouml;l' "$(printf 'Bär & Öl' | umlautix-umwandeln)" "umlautix-umwandeln aus /usr/bin"
# bash-completion loads a command's completion by its name on first use.
vervollstaendigung_pruefen "" "installiert"

programm_starten umlautix
beenden_ohne_speichern "das installierte Programm"

entfernen || fehler "apt-get purge: $(tail -n 20 "$E2E_DIR/apt.log")"
E2E_NACHARBEIT=
nicht_im_system || fehler "umlautix ist nach apt-get purge noch im Zustand $(zustand)"
uebrig=$(while read -r pfad; do [ ! -e "$pfad" ] || echo "$pfad"; done <"$E2E_DIR/neu")
[ -z "$uebrig" ] || fehler "nach apt-get purge ist noch da: $uebrig"
! compgen -G '/var/lib/dpkg/info/umlautix.*' >/dev/null ||
  fehler "dpkg führt umlautix noch: $(compgen -G '/var/lib/dpkg/info/umlautix.*')"
echo "Reise paket: bestanden"
