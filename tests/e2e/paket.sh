#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack from the build
# folder, unpacked into a scratch root, and the unpacked program started on
# a private X server. UMLAUTIX_BUILD names the build folder.

source "$(dirname "$0")/umgebung.sh"

[ -f "${UMLAUTIX_BUILD:-}/CPackConfig.cmake" ] || { echo "UMLAUTIX_BUILD nennt keinen Build-Ordner" >&2; exit 2; }
e2e_anfang paket
for werkzeug in cpack dpkg-deb desktop-file-validate identify; do
  command -v "$werkzeug" >/dev/null || fehler "$werkzeug fehlt: scripts/deps.sh installiert es"
done

(cd "$E2E_DIR" && cpack -G DEB -B "$E2E_DIR/paket" --config "$UMLAUTIX_BUILD/CPackConfig.cmake") \
  >"$E2E_DIR/cpack.log" 2>&1 || fehler "cpack: $(tail -n 20 "$E2E_DIR/cpack.log")"
mapfile -t debs < <(find "$E2E_DIR/paket" -maxdepth 1 -name '*.deb')
[ "${#debs[@]}" -eq 1 ] || fehler "nicht genau ein Paket: ${debs[*]}"
deb=${debs[0]}
gleich "umlautix_1.0_$(dpkg --print-architecture).deb" "$(basename "$deb")" "Dateiname des Pakets"

feld() { dpkg-deb -f "$deb" "$1"; }
gleich umlautix "$(feld Package)" "Package"
gleich 1.0 "$(feld Version)" "Version"
gleich "$(dpkg --print-architecture)" "$(feld Architecture)" "Architecture"
# Every package it depends on is one this machine runs the program with.
IFS=',' read -ra abhaengig <<<"$(feld Depends)"
[ "${#abhaengig[@]}" -gt 0 ] || fehler "das Paket nennt keine Abhängigkeiten"
for a in "${abhaengig[@]}"; do
  name=$(sed 's/(.*//; s/ //g' <<<"$a")
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' ||
    fehler "Abhängigkeit $name ist nicht installiert"
done

wurzel="$E2E_DIR/wurzel"
dpkg-deb -x "$deb" "$wurzel"
programm="$wurzel/usr/bin/umlautix"
desktop="$wurzel/usr/share/applications/umlautix.desktop"
symbol="$wurzel/usr/share/icons/hicolor/32x32/apps/umlautix.png"
for datei in "$programm" "$desktop" "$symbol"; do
  [ -f "$datei" ] || fehler "fehlt im Paket: ${datei#"$wurzel"}"
done
[ -x "$programm" ] || fehler "umlautix ist nicht ausführbar"
! ldd "$programm" | grep -q 'not found' || fehler "fehlende Bibliotheken: $(ldd "$programm" | grep 'not found')"

desktop-file-validate "$desktop" || fehler "umlautix.desktop ist ungültig"
gleich "Exec=umlautix" "$(grep '^Exec=' "$desktop")" "Exec im Menüeintrag"
gleich "Icon=umlautix" "$(grep '^Icon=' "$desktop")" "Icon im Menüeintrag"
gleich "PNG 32x32" "$(identify -format '%m %wx%h' "$symbol")" "das Symbol"

x_starten
programm_starten "$programm"
tasten ctrl+q
aktiv_warten "Bestätigung"
tasten alt+n
ende_warten
[ "$PROGRAMM_RC" -eq 0 ] || fehler "das installierte Programm endet mit $PROGRAMM_RC"
echo "Reise paket: bestanden"
