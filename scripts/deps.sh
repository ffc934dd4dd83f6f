#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need,
# and only when one of them is missing. "deps.sh bench" adds what the
# start-up benchmark compares with.
set -euo pipefail

PAKETE=(
  g++ make cmake pkg-config
  qt6-base-dev qt6-translations-l10n libgl-dev
  libgtest-dev libbenchmark-dev
  acl e2fsprogs mount
  fonts-liberation fontconfig
  xvfb xauth openbox xdotool wmctrl xclip imagemagick poppler-utils
  fortunes-de
  libgumbo-dev maint-guide-de debian-reference-de debian-faq-de
  chromium python3
  locales-all
  x11-utils x11-xkb-utils desktop-file-utils
  libsm-dev libice-dev dbus-daemon
  dpkg-dev lintian appstream man-db xdg-utils bash-completion
  cups cups-client cups-bsd printer-driver-cups-pdf
)

# For bench/startzeit.sh only: a Qt editor from Debian to compare with;
# for bench/umwandeln_filter.sh the time program that measures memory and
# valgrind, which counts instructions; vmtouch drops a tree from the page
# cache for the cold rows.
if [ "${1:-}" = bench ]; then
  PAKETE+=(featherpad time valgrind vmtouch)
fi

fehlend=()
for paket in "${PAKETE[@]}"; do
  dpkg-query -W -f='${Status}' "$paket" 2>/dev/null | grep -q "install ok installed" || fehlend+=("$paket")
done
[ ${#fehlend[@]} -eq 0 ] && exit 0

als_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Bitte als root ausführen: fehlende Pakete: ${fehlend[*]}" >&2; exit 1; }
  als_root=(sudo)
fi
echo "Installiere: ${fehlend[*]}"
"${als_root[@]}" apt-get update
"${als_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${fehlend[@]}"
