#!/usr/bin/env bash
# umlautix-umwandeln beside sed with the same chain of expressions, in one
# run, so that both meet the same load:
#   1. standard input to /dev/null on the corpus (bench/make_corpus.sh);
#   2. -i on a tree of 10,000 small HTML pages, beside
#      find ... -exec sed -i ... {} \;   and   find ... -exec sed -i ... {} +
#   3. the peak memory of 200 MB through standard input, from a file and
#      through a pipe, as text and as a page, and of the same file rewritten with -i;
#   4. a page as large as the corpus, made of it with a tag every line or
#      so, read as a page (--seite) beside the same bytes as plain text;
#   5. with valgrind there (scripts/deps.sh bench), the instructions a byte
#      of the first 5 MB of that page and of the corpus through a pipe, in
#      one stream: a figure that load from elsewhere does not move.
#
#   bench/umwandeln_filter.sh [BUILD-FOLDER] [RUNS]     (defaults: build, 5)
#
# One sed per file is run once only: on a busy machine it takes minutes.
#
# Times are the best of RUNS wall-clock times; beside each the processor
# time (user + system) of that run, which load from elsewhere hardly moves.
# The memory figure comes from /usr/bin/time (scripts/deps.sh bench).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
programm=$(realpath "$build/cli/umlautix-umwandeln")
[ -x "$programm" ] || { echo "kein $build/cli/umlautix-umwandeln: erst bauen" >&2; exit 2; }
command -v /usr/bin/time >/dev/null || scripts/deps.sh bench
bench/make_corpus.sh >/dev/null
korpus=bench/corpus/prosa-cp1252.txt
export LC_ALL=C

arbeit=$(mktemp -d /var/tmp/umwandeln-bench.XXXXXX)
trap 'rm -rf "$arbeit"' EXIT

# The editor's chain: the ampersand first, then the umlauts and sharp s.
sed_cp1252=(-e 's/&/\&amp;/g' -e 's/\xe4/\&auml;/g' -e 's/\xc4/\&Auml;/g' -e 's/\xf6/\&ouml;/g'
            -e 's/\xd6/\&Ouml;/g' -e 's/\xfc/\&uuml;/g' -e 's/\xdc/\&Uuml;/g' -e 's/\xdf/\&szlig;/g')
sed_utf8=(-e 's/&/\&amp;/g' -e 's/\xc3\xa4/\&auml;/g' -e 's/\xc3\x84/\&Auml;/g' -e 's/\xc3\xb6/\&ouml;/g'
          -e 's/\xc3\x96/\&Ouml;/g' -e 's/\xc3\xbc/\&uuml;/g' -e 's/\xc3\x9c/\&Uuml;/g' -e 's/\xc3\x9f/\&szlig;/g')

# bestes VORBEREITUNG BEFEHL...: runs VORBEREITUNG (untimed) and BEFEHL
# RUNS times; prints "wall cpu" in seconds of the fastest run, to the
# millisecond (bash's own time keyword).
bestes() {
  local vorbereitung=$1; shift
  local best="" i wand nutzer system TIMEFORMAT='%3R %3U %3S'
  for ((i = 0; i < runs; i++)); do
    eval "$vorbereitung"
    { time "$@" >/dev/null 2>&1 || true; } 2>"$arbeit/zeit"
    read -r wand nutzer system <"$arbeit/zeit"
    if [ -z "$best" ] || awk "BEGIN{exit !($wand < ${best%% *})}"; then
      best="$wand $(awk "BEGIN{print $nutzer + $system}")"
    fi
  done
  echo "$best"
}
mbs() { awk "BEGIN{printf \"%.0f\", $1 / 1e6 / ($2 > 0 ? $2 : 0.001)}"; }
mal() { awk "BEGIN{printf \"%.1f\", $1 / ($2 > 0 ? $2 : 0.001)}"; }

# The output must be the same, or the comparison means nothing.
cmp <("$programm" <"$korpus") <(sed "${sed_cp1252[@]}" "$korpus") \
  || { echo "umlautix-umwandeln und sed liefern Verschiedenes" >&2; exit 1; }

groesse=$(stat -c %s "$korpus")
echo "1. Standardeingabe nach /dev/null, $korpus ($groesse Bytes), bestes von $runs"
read -r u_wand u_cpu <<<"$(bestes : eval '"$programm" <"$korpus"')"
read -r s_wand s_cpu <<<"$(bestes : eval 'sed "${sed_cp1252[@]}" <"$korpus"')"
printf '   umlautix-umwandeln  %6.3f s  %5s MB/s   (Prozessor %.3f s, %s MB/s)\n' \
  "$u_wand" "$(mbs "$groesse" "$u_wand")" "$u_cpu" "$(mbs "$groesse" "$u_cpu")"
printf '   sed                 %6.3f s  %5s MB/s   (Prozessor %.3f s)\n' "$s_wand" "$(mbs "$groesse" "$s_wand")" "$s_cpu"
echo "   sed / umlautix-umwandeln: $(mal "$s_wand" "$u_wand")x (Prozessorzeit $(mal "$s_cpu" "$u_cpu")x)"

echo "2. -i auf 10000 HTML-Seiten zu etwa 5 KB, bestes von $runs"
vorlage="$arbeit/vorlage"
mkdir -p "$vorlage"
# UTF-8 pages cut from the corpus, 100 to a folder; bash's own printf
# writes them, which is quick.
seite=$(head -c 4700 "$korpus" | iconv -f WINDOWS-1252 -t UTF-8)
for ((o = 0; o < 100; o++)); do
  mkdir -p "$vorlage/teil$o"
  for ((d = 0; d < 100; d++)); do
    printf '<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Seite %d</title></head><body><pre>\n%s\n</pre></body></html>\n' \
      $d "$seite" >"$vorlage/teil$o/seite$d.html"
  done
done
frisch='rm -rf "$arbeit/baum"; cp -a "$vorlage" "$arbeit/baum"; sync'
cp -a "$vorlage" "$arbeit/a"; cp -a "$vorlage" "$arbeit/b"
"$programm" -i "$arbeit/a"
find "$arbeit/b" -name '*.html' -exec sed -i "${sed_utf8[@]}" {} +
diff -r "$arbeit/a" "$arbeit/b" >/dev/null || { echo "-i und sed -i liefern Verschiedenes" >&2; exit 1; }
rm -rf "$arbeit/a" "$arbeit/b"
read -r i_wand i_cpu <<<"$(bestes "$frisch" "$programm" -i "$arbeit/baum")"
# One sed per file takes long; once is enough for the slower side.
read -r e_wand e_cpu <<<"$(runs=1 bestes "$frisch" find "$arbeit/baum" -name '*.html' -exec sed -i "${sed_utf8[@]}" {} \;)"
read -r p_wand p_cpu <<<"$(bestes "$frisch" find "$arbeit/baum" -name '*.html' -exec sed -i "${sed_utf8[@]}" {} +)"
printf '   umlautix-umwandeln -i          %6.3f s  (Prozessor %.3f s)\n' "$i_wand" "$i_cpu"
printf '   find -exec sed -i ... {} \\;    %6.3f s  (Prozessor %.3f s)  %sx\n' "$e_wand" "$e_cpu" "$(mal "$e_wand" "$i_wand")"
printf '   find -exec sed -i ... {} +     %6.3f s  (Prozessor %.3f s)  %sx\n' "$p_wand" "$p_cpu" "$(mal "$p_wand" "$i_wand")"

# A page of the corpus's lines, each in a tag, every third with two
# attribute values and one with a reference in its value, behind a head
# with a style and a script; cut to the corpus's size.
seite="$arbeit/seite.html"
{
  printf '<!DOCTYPE html>\r\n<html><head><meta charset="windows-1252"><title>Spr\xfcche</title>\r\n'
  printf '<style>p { margin: 0 } a[href~="&"] { color: red }</style>\r\n'
  printf '<script>if (a && b) { s = "<b>Gr\xfc\xdfe</b>"; }</script></head><body>\r\n'
  awk '{ if (NR % 3 == 0) printf "<p class=\"z\" title=\"Zeile %d\">%s</p>\n", NR, $0
         else if (NR % 3 == 1) printf "<br>%s\n", $0
         else printf "<a href=\"s.html?z=%d&amp;a=1\">%s</a>\n", NR, $0 }' "$korpus"
} >"$seite"
truncate -s "$groesse" "$seite"
echo "3. Speicher bei 200 MB durch die Standardeingabe"
gross="$arbeit/gross.txt"
cat "$korpus" "$korpus" "$korpus" "$korpus" >"$gross"
truncate -s 200000000 "$gross"
spitze() { /usr/bin/time -f '%M' -o "$arbeit/zeit" "$@" >/dev/null; cat "$arbeit/zeit"; }
datei_kb=$(spitze "$programm" <"$gross")
rohr_kb=$(cat "$gross" | spitze "$programm")
rohr_utf8_kb=$(cat "$gross" | spitze "$programm" -k utf-8 -m)
vor_ort_kb=$(spitze "$programm" -i "$gross")
cat "$seite" "$seite" "$seite" "$seite" >"$gross"
truncate -s 200000000 "$gross"
rohr_seite_kb=$(cat "$gross" | spitze "$programm" --seite -m)
echo "   aus einer Datei: $((datei_kb / 1024)) MB, durch ein Rohr: $((rohr_kb / 1024)) MB, durch ein Rohr mit -k utf-8 -m: $((rohr_utf8_kb / 1024)) MB, eine Seite durch ein Rohr mit --seite -m: $((rohr_seite_kb / 1024)) MB (höchstens 64 MB)"
echo "   dieselbe Datei mit -i: $((vor_ort_kb / 1024)) MB (höchstens 64 MB)"
rm -f "$gross"

echo "4. Eine HTML-Seite aus dem Korpus ($groesse Bytes, ein Tag je Zeile oder so), Standardeingabe nach /dev/null, bestes von $runs"
read -r seite_wand seite_cpu <<<"$(bestes : eval '"$programm" --seite <"$seite"')"
read -r text_wand text_cpu <<<"$(bestes : eval '"$programm" <"$seite"')"
printf '   als Seite (--seite)  %6.3f s  %5s MB/s   (Prozessor %.3f s, %s MB/s)\n' \
  "$seite_wand" "$(mbs "$groesse" "$seite_wand")" "$seite_cpu" "$(mbs "$groesse" "$seite_cpu")"
printf '   als Text             %6.3f s  %5s MB/s   (Prozessor %.3f s, %s MB/s)\n' \
  "$text_wand" "$(mbs "$groesse" "$text_wand")" "$text_cpu" "$(mbs "$groesse" "$text_cpu")"

if command -v valgrind >/dev/null; then
  echo "5. Befehle je Byte (callgrind), die ersten 5 MB durch ein Rohr, ein Strom"
  befehle() {
    head -c 5000000 "$1" | valgrind --tool=callgrind --callgrind-out-file=/dev/null "${@:2}" \
      2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
  }
  b_seite=$(befehle "$seite" "$programm" --seite)
  b_text=$(befehle "$korpus" "$programm")
  printf '   als Seite (--seite)  %s Befehle, %s je Byte\n' "$b_seite" "$(awk "BEGIN{printf \"%.1f\", $b_seite / 5e6}")"
  printf '   Korpus als Text      %s Befehle, %s je Byte\n' "$b_text" "$(awk "BEGIN{printf \"%.2f\", $b_text / 5e6}")"
fi
