#!/bin/sh
# Legt bench/corpus/prosa-cp1252.txt an: mindestens 50 MB deutscher Text in
# Windows-1252 mit CR LF, wie ihn das Programm unter Windows vorfindet.
# Quelle sind die deutschen Fortune-Sprueche aus Debian (fortunes-de).
# Laeuft nur einmal; ist die Datei schon da, passiert nichts.
set -eu

cd "$(dirname "$0")"
ziel=corpus/prosa-cp1252.txt
mindestgroesse=$((50 * 1024 * 1024))
quelle=/usr/share/games/fortunes/de

if [ -s "$ziel" ]; then
  echo "$ziel ist schon da."
  exit 0
fi

if ! dpkg-query -W -f='${Status}' fortunes-de 2>/dev/null | grep -q 'install ok installed'; then
  apt-get update
  apt-get install -y fortunes-de
fi

mkdir -p corpus
einmal=$(mktemp corpus/einmal.XXXXXX)
teil=$(mktemp corpus/prosa.XXXXXX)
trap 'rm -f "$einmal" "$teil"' EXIT

# Nur echte Dateien: die *.u8 sind Verweise auf dieselben Texte, die *.dat
# binaere Indizes. Die "%"-Zeilen trennen nur die Sprueche.
# //TRANSLIT ersetzt, was es in Windows-1252 nicht gibt, -c verwirft den Rest.
find "$quelle" -maxdepth 1 -type f ! -name '*.dat' -print0 | sort -z | xargs -0 cat \
  | grep -v '^%$' \
  | iconv -c -f UTF-8 -t WINDOWS-1252//TRANSLIT \
  | sed 's/\r*$/\r/' >"$einmal"

if [ ! -s "$einmal" ]; then
  echo "Keine Texte unter $quelle gefunden." >&2
  exit 1
fi

while [ "$(stat -c %s "$teil")" -lt "$mindestgroesse" ]; do
  cat "$einmal" >>"$teil"
done
chmod 644 "$teil"
mv "$teil" "$ziel"
echo "$ziel: $(stat -c %s "$ziel") Bytes."
