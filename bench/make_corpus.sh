#!/bin/sh
# Creates bench/corpus/prosa-cp1252.txt: at least 50 MB of German text in
# Windows-1252 with CR LF, as the program finds it on Windows. The source
# is Debian's German fortune sayings (fortunes-de). Runs only once; when the
# file is there already, nothing happens.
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

# Regular files only: the *.u8 are links to the same texts, the *.dat binary
# indexes. The "%" lines only separate the sayings. //TRANSLIT replaces what
# Windows-1252 lacks, -c drops the rest.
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
