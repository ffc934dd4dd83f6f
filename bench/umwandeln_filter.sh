#!/usr/bin/env bash
# umlautix-umwandeln beside sed with the same chain of expressions, in one
# run, so that both meet the same load:
#   1. standard input to /dev/null on the corpus (bench/make_corpus.sh);
#   2. the other lists, -s, --alle and the corpus in UTF-8 beside the default list
#      on the corpus, taken in turns;
#   3. -i -s on a tree of 10,000 small HTML pages, beside
#      find ... -exec sed -i ... {} +, in turns, with the tree in the page
#      cache and not, and once beside find ... -exec sed -i ... {} \;;
#      -p on the same tree beside grep -rlP with the same characters
#   4. the peak memory of 200 MB through standard input, from a file and
#      through a pipe, as text and as a page, and of the same file rewritten with -i;
#   5. a page as large as the corpus, made of it with a tag every line or
#      so, read as a page (--seite) beside the same bytes as plain text, and
#      --alle on it there and back;
#   6. with valgrind there (scripts/deps.sh bench), the instructions a byte
#      of the first 5 MB of that page and of the corpus through a pipe, in
#      one stream: a figure that load from elsewhere does not move.
#
#   bench/umwandeln_filter.sh [BUILD-FOLDER] [RUNS]     (defaults: build, 5)
#
# With VERGLEICH=/path/to/umlautix-umwandeln, part 2 measures that program
# too, in the same turns, and gives the speed of each row beside it: for
# an older build against the current one. TEILE="1 2" runs only those parts.
#
# One sed per file is run once only: on a busy machine it takes minutes.
#
# Times are the best of RUNS wall-clock times; beside each the processor
# time (user + system) of that run, which load from elsewhere hardly moves.
# The memory figure comes from /usr/bin/time (scripts/deps.sh bench).
# VERGLEICH also adds that program's -i and -p to part 3.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
programm=$(realpath "$build/cli/umlautix-umwandeln")
[ -x "$programm" ] || { echo "kein $build/cli/umlautix-umwandeln: erst bauen" >&2; exit 2; }
{ command -v /usr/bin/time && command -v vmtouch; } >/dev/null || scripts/deps.sh bench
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
# reihum BEFEHL...: runs the commands in turns, RUNS rounds, so that load
# from elsewhere meets all of them alike; prints per command a line "wall
# cpu" of its fastest run.
reihum() { reihum_vorbereitet : "$@"; }
# reihum_vorbereitet VORBEREITUNG BEFEHL...: as reihum, with VORBEREITUNG
# run untimed before every timed command.
reihum_vorbereitet() {
  local vorbereitung=$1; shift
  local -a best=()
  local i k wand nutzer system TIMEFORMAT='%3R %3U %3S'
  for ((i = 0; i < runs; i++)); do
    for ((k = 1; k <= $#; k++)); do
      eval "$vorbereitung"
      { time eval "${!k}" >/dev/null 2>&1 || true; } 2>"$arbeit/zeit"
      read -r wand nutzer system <"$arbeit/zeit"
      if [ -z "${best[k]:-}" ] || awk "BEGIN{exit !($wand < ${best[k]%% *})}"; then
        best[k]="$wand $(awk "BEGIN{print $nutzer + $system}")"
      fi
    done
  done
  for ((k = 1; k <= $#; k++)); do echo "${best[k]}"; done
}
# Every input is read from the page cache as a file read from disk is. A
# file just written in small writes sits there in small pieces, which the
# kernel copies out slower than the large ones its read-ahead makes (the
# corpus in UTF-8, fresh from iconv, took a tenth longer than after this);
# so each input is written out, dropped from the cache and read once,
# whatever made it.
wie_von_platte() {
  local datei
  for datei in "$@"; do
    sync "$datei"
    dd if="$datei" iflag=nocache count=0 status=none
    cat "$datei" >/dev/null
  done
}
mbs() { awk "BEGIN{printf \"%.0f\", $1 / 1e6 / ($2 > 0 ? $2 : 0.001)}"; }
mal() { awk "BEGIN{printf \"%.1f\", $1 / ($2 > 0 ? $2 : 0.001)}"; }
teil() { [[ " ${TEILE:-1 2 3 4 5 6} " == *" $1 "* ]]; }

groesse=$(stat -c %s "$korpus")
wie_von_platte "$korpus"

if teil 1; then
  # The output must be the same, or the comparison means nothing.
  cmp <("$programm" <"$korpus") <(sed "${sed_cp1252[@]}" "$korpus") \
    || { echo "umlautix-umwandeln und sed liefern Verschiedenes" >&2; exit 1; }
  echo "1. Standardeingabe nach /dev/null, $korpus ($groesse Bytes), bestes von $runs"
  read -r u_wand u_cpu <<<"$(bestes : eval '"$programm" <"$korpus"')"
  read -r s_wand s_cpu <<<"$(bestes : eval 'sed "${sed_cp1252[@]}" <"$korpus"')"
  printf '   umlautix-umwandeln  %6.3f s  %5s MB/s   (Prozessor %.3f s, %s MB/s)\n' \
    "$u_wand" "$(mbs "$groesse" "$u_wand")" "$u_cpu" "$(mbs "$groesse" "$u_cpu")"
  printf '   sed                 %6.3f s  %5s MB/s   (Prozessor %.3f s)\n' "$s_wand" "$(mbs "$groesse" "$s_wand")" "$s_cpu"
  echo "   sed / umlautix-umwandeln: $(mal "$s_wand" "$u_wand")x (Prozessorzeit $(mal "$s_cpu" "$u_cpu")x)"
fi

if teil 2; then
  utf8="$arbeit/prosa-utf8.txt"
  iconv -f WINDOWS-1252 -t UTF-8 "$korpus" >"$utf8"
  cmp <("$programm" <"$utf8") <(sed "${sed_utf8[@]}" "$utf8") \
    || { echo "umlautix-umwandeln und sed liefern für UTF-8 Verschiedenes" >&2; exit 1; }
  # For the way back the corpus as the way there with <, >, " writes it:
  # dense in references.
  "$programm" -m <"$korpus" >"$arbeit/referenzen-windows-1252.txt"
  "$programm" -m <"$utf8" >"$arbeit/referenzen-utf-8.txt"
  wie_von_platte "$utf8" "$arbeit/referenzen-windows-1252.txt" "$arbeit/referenzen-utf-8.txt"
  # --alle must come back whole through -r --alle.
  cmp <("$programm" -a <"$korpus" | "$programm" -r -a -k cp1252) "$korpus" \
    || { echo "--alle und -r --alle geben in Windows-1252 nicht das Original" >&2; exit 1; }
  cmp <("$programm" -a <"$utf8" | "$programm" -r -a -k utf-8) "$utf8" \
    || { echo "--alle und -r --alle geben in UTF-8 nicht das Original" >&2; exit 1; }
  # Name|options|encodings. With -k utf-8 the file is not read twice to
  # find its encoding; that row shows what the check of a whole file costs.
  namen=() optionen=() eingaben=()
  for zeile in "Standardliste||Windows-1252 UTF-8" "-k utf-8|-k utf-8|UTF-8" "-s|-s|Windows-1252 UTF-8" \
               "-m|-m|Windows-1252 UTF-8" "-r, Referenzen|-r|Windows-1252 UTF-8" \
               "--alle|-a|Windows-1252 UTF-8" "--alle -k utf-8|-a -k utf-8|UTF-8"; do
    IFS='|' read -r name option kodierungen <<<"$zeile"
    for kodierung in $kodierungen; do
      eingabe=$([ "$kodierung" = UTF-8 ] && echo "$utf8" || echo "$korpus")
      [ "$option" = -r ] && eingabe="$arbeit/referenzen-${kodierung,,}.txt"
      namen+=("$(printf '%-16s %-12s' "$name" "$kodierung")")
      optionen+=("$option")
      eingaben+=("$eingabe")
    done
  done
  befehle=()
  for p in "$programm" ${VERGLEICH:+"$(realpath "$VERGLEICH")"}; do
    for k in "${!namen[@]}"; do befehle+=("'$p' ${optionen[k]} <'${eingaben[k]}'"); done
  done
  echo "2. Listen und Kodierungen neben der Standardliste auf Windows-1252, reihum, bestes von $runs"
  mapfile -t ergebnisse < <(reihum "${befehle[@]}")
  read -r basis _ <<<"${ergebnisse[0]}"
  printf '   %-29s %8s %6s %12s %9s%s\n' "Liste, Kodierung" Zeit MB/s Prozessor "zur Std." \
    "${VERGLEICH:+      vorher  schneller}"
  for k in "${!namen[@]}"; do
    bytes=$(stat -c %s "${eingaben[k]}")
    read -r wand cpu <<<"${ergebnisse[k]}"
    vorher=""
    if [ -n "${VERGLEICH:-}" ]; then
      read -r v_wand _ <<<"${ergebnisse[k + ${#namen[@]}]}"
      vorher=$(printf '   %6.3f s  %8sx' "$v_wand" "$(awk "BEGIN{printf \"%.2f\", $v_wand / ($wand > 0 ? $wand : 0.001)}")")
    fi
    printf '   %s %6.3f s %6s %10.3f s %8sx%s\n' "${namen[k]}" "$wand" "$(mbs "$bytes" "$wand")" "$cpu" \
      "$(awk "BEGIN{printf \"%.2f\", $bytes / $groesse * ($basis > 0 ? $basis : 0.001) / ($wand > 0 ? $wand : 0.001)}")" \
      "$vorher"
  done
  echo "   (zur Std.: Durchsatz in Bytes der Eingabe je Sekunde, geteilt durch den der Standardliste auf Windows-1252)"
fi

if teil 3; then
  echo "3. -i und -p auf 10000 HTML-Seiten zu etwa 5 KB, reihum, bestes von $runs"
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
  cp -a "$vorlage" "$arbeit/a"; cp -a "$vorlage" "$arbeit/b"
  "$programm" -i -s "$arbeit/a"
  find "$arbeit/b" -name '*.html' -exec sed -i "${sed_utf8[@]}" {} +
  diff -r "$arbeit/a" "$arbeit/b" >/dev/null || { echo "-i und sed -i liefern Verschiedenes" >&2; exit 1; }
  rm -rf "$arbeit/a" "$arbeit/b"
  # -p beside grep with the same eight characters in UTF-8; both stop
  # reading a file at its first.
  grep_muster='&|\xc3[\xa4\x84\xb6\x96\xbc\x9c\x9f]'
  cmp <("$programm" -p "$vorlage" | sort) <(grep -rlP "$grep_muster" "$vorlage" | sort) \
    || { echo "-p und grep -rlP nennen verschiedene Dateien" >&2; exit 1; }
  # Each timed run gets a fresh copy of the tree, written out. Warm: its
  # files are in the page cache, as right after a copy; cold: vmtouch
  # (scripts/deps.sh bench) has dropped them from it, as after a reboot.
  export arbeit vorlage
  frisch='rm -rf "$arbeit/baum"; cp -a "$vorlage" "$arbeit/baum"; sync'
  kalt="$frisch; vmtouch -q -e \"\$arbeit/baum\""
  sed_plus=$(printf '%q ' find "$arbeit/baum" -name '*.html' -exec sed -i "${sed_utf8[@]}" {} +)
  befehle=("'$programm' -i -s '$arbeit/baum'" "$sed_plus")
  [ -n "${VERGLEICH:-}" ] && befehle+=("'$(realpath "$VERGLEICH")' -i -s '$arbeit/baum'")
  mapfile -t warm < <(reihum_vorbereitet "$frisch" "${befehle[@]}")
  mapfile -t kalt_ < <(reihum_vorbereitet "$kalt" "${befehle[@]}")
  # One sed per file takes long; once is enough for the slower side.
  read -r e_wand e_cpu <<<"$(runs=1 bestes "$frisch" find "$arbeit/baum" -name '*.html' -exec sed -i "${sed_utf8[@]}" {} \;)"
  read -r i_wand i_cpu <<<"${warm[0]}"
  read -r p_wand p_cpu <<<"${warm[1]}"
  read -r ik_wand ik_cpu <<<"${kalt_[0]}"
  read -r pk_wand pk_cpu <<<"${kalt_[1]}"
  printf '   umlautix-umwandeln -i -s, warm   %6.3f s  (Prozessor %.3f s)\n' "$i_wand" "$i_cpu"
  printf '   find -exec sed -i ... {} +, warm %6.3f s  (Prozessor %.3f s)  %sx\n' "$p_wand" "$p_cpu" "$(mal "$p_wand" "$i_wand")"
  printf '   umlautix-umwandeln -i -s, kalt   %6.3f s  (Prozessor %.3f s)\n' "$ik_wand" "$ik_cpu"
  printf '   find -exec sed -i ... {} +, kalt %6.3f s  (Prozessor %.3f s)  %sx\n' "$pk_wand" "$pk_cpu" "$(mal "$pk_wand" "$ik_wand")"
  printf '   find -exec sed -i ... {} \\;      %6.3f s  (Prozessor %.3f s)  %sx (warm)\n' "$e_wand" "$e_cpu" "$(mal "$e_wand" "$i_wand")"
  if [ -n "${VERGLEICH:-}" ]; then
    read -r v_wand _ <<<"${warm[2]}"
    read -r vk_wand _ <<<"${kalt_[2]}"
    printf '   VERGLEICH -i -s, warm / kalt     %6.3f s / %6.3f s  (%sx / %sx)\n' "$v_wand" "$vk_wand" \
      "$(mal "$v_wand" "$i_wand")" "$(mal "$vk_wand" "$ik_wand")"
  fi
  pruefen=("'$programm' -p '$vorlage'" "grep -rlP '$grep_muster' '$vorlage'")
  [ -n "${VERGLEICH:-}" ] && pruefen+=("'$(realpath "$VERGLEICH")' -p '$vorlage'")
  # A run takes a tenth of a second, which a moment's load from elsewhere
  # can double: more rounds, so that each side meets a quiet one.
  mapfile -t p_zeiten < <(runs=$((5 * runs)) reihum "${pruefen[@]}")
  read -r pp_wand pp_cpu <<<"${p_zeiten[0]}"
  read -r g_wand g_cpu <<<"${p_zeiten[1]}"
  printf '   umlautix-umwandeln -p            %6.3f s  (Prozessor %.3f s, bestes von %d)\n' "$pp_wand" "$pp_cpu" $((5 * runs))
  printf '   grep -rlP, dieselben Zeichen     %6.3f s  (Prozessor %.3f s)  %sx\n' "$g_wand" "$g_cpu" "$(mal "$g_wand" "$pp_wand")"
  if [ -n "${VERGLEICH:-}" ]; then
    read -r vp_wand _ <<<"${p_zeiten[2]}"
    printf '   VERGLEICH -p                     %6.3f s  %sx\n' "$vp_wand" "$(mal "$vp_wand" "$pp_wand")"
  fi
  echo "   (warm: der Baum im Seitencache, kalt: nicht; x: wie viel länger der andere braucht)"
fi

# A page of the corpus's lines, each in a tag, every third with two
# attribute values and one with a reference in its value, behind a head
# with a style and a script; cut to the corpus's size.
seitendatei="$arbeit/seite.html"
{
  printf '<!DOCTYPE html>\r\n<html><head><meta charset="windows-1252"><title>Spr\xfcche</title>\r\n'
  printf '<style>p { margin: 0 } a[href~="&"] { color: red }</style>\r\n'
  printf '<script>if (a && b) { s = "<b>Gr\xfc\xdfe</b>"; }</script></head><body>\r\n'
  awk '{ if (NR % 3 == 0) printf "<p class=\"z\" title=\"Zeile %d\">%s</p>\n", NR, $0
         else if (NR % 3 == 1) printf "<br>%s\n", $0
         else printf "<a href=\"s.html?z=%d&amp;a=1\">%s</a>\n", NR, $0 }' "$korpus"
} >"$seitendatei"
truncate -s "$groesse" "$seitendatei"
wie_von_platte "$seitendatei"
if teil 4; then
  echo "4. Speicher bei 200 MB durch die Standardeingabe"
  gross="$arbeit/gross.txt"
  cat "$korpus" "$korpus" "$korpus" "$korpus" >"$gross"
  truncate -s 200000000 "$gross"
  spitze() { /usr/bin/time -f '%M' -o "$arbeit/zeit" "$@" >/dev/null; cat "$arbeit/zeit"; }
  datei_kb=$(spitze "$programm" <"$gross")
  rohr_kb=$(cat "$gross" | spitze "$programm")
  rohr_utf8_kb=$(cat "$gross" | spitze "$programm" -k utf-8 -m)
  vor_ort_kb=$(spitze "$programm" -i "$gross")
  cat "$seitendatei" "$seitendatei" "$seitendatei" "$seitendatei" >"$gross"
  truncate -s 200000000 "$gross"
  rohr_seite_kb=$(cat "$gross" | spitze "$programm" --seite -m)
  echo "   aus einer Datei: $((datei_kb / 1024)) MB, durch ein Rohr: $((rohr_kb / 1024)) MB, durch ein Rohr mit -k utf-8 -m: $((rohr_utf8_kb / 1024)) MB, eine Seite durch ein Rohr mit --seite -m: $((rohr_seite_kb / 1024)) MB (höchstens 64 MB)"
  echo "   dieselbe Datei mit -i: $((vor_ort_kb / 1024)) MB (höchstens 64 MB)"
  rm -f "$gross"
fi

if teil 5; then
  echo "5. Eine HTML-Seite aus dem Korpus ($groesse Bytes, ein Tag je Zeile oder so), Standardeingabe nach /dev/null, bestes von $runs"
  read -r seite_wand seite_cpu <<<"$(bestes : eval '"$programm" --seite <"$seitendatei"')"
  read -r text_wand text_cpu <<<"$(bestes : eval '"$programm" <"$seitendatei"')"
  printf '   als Seite (--seite)  %6.3f s  %5s MB/s   (Prozessor %.3f s, %s MB/s)\n' \
    "$seite_wand" "$(mbs "$groesse" "$seite_wand")" "$seite_cpu" "$(mbs "$groesse" "$seite_cpu")"
  printf '   als Text             %6.3f s  %5s MB/s   (Prozessor %.3f s, %s MB/s)\n' \
    "$text_wand" "$(mbs "$groesse" "$text_wand")" "$text_cpu" "$(mbs "$groesse" "$text_cpu")"
  # --alle on the page: forward on all cores as the lists, backwards in one stream.
  "$programm" --seite -a <"$seitendatei" >"$arbeit/seite-alle.html"
  wie_von_platte "$arbeit/seite-alle.html"
  read -r seite_alle_wand seite_alle_cpu <<<"$(bestes : eval '"$programm" --seite -a <"$seitendatei"')"
  read -r seite_rueck_wand seite_rueck_cpu <<<"$(bestes : eval '"$programm" --seite -r -a <"$arbeit/seite-alle.html"')"
  printf '   als Seite, --alle    %6.3f s  %5s MB/s   (Prozessor %.3f s, %s MB/s)\n' \
    "$seite_alle_wand" "$(mbs "$groesse" "$seite_alle_wand")" "$seite_alle_cpu" "$(mbs "$groesse" "$seite_alle_cpu")"
  printf '   zurück, -r --alle    %6.3f s  %5s MB/s   (Prozessor %.3f s, %s MB/s)\n' \
    "$seite_rueck_wand" "$(mbs "$groesse" "$seite_rueck_wand")" "$seite_rueck_cpu" "$(mbs "$groesse" "$seite_rueck_cpu")"
fi

if teil 6 && command -v valgrind >/dev/null; then
  echo "6. Befehle je Byte (callgrind), die ersten 5 MB durch ein Rohr, ein Strom"
  befehle() {
    head -c 5000000 "$1" | valgrind --tool=callgrind --callgrind-out-file=/dev/null "${@:2}" \
      2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
  }
  b_seite=$(befehle "$seitendatei" "$programm" --seite)
  b_text=$(befehle "$korpus" "$programm")
  printf '   als Seite (--seite)  %s Befehle, %s je Byte\n' "$b_seite" "$(awk "BEGIN{printf \"%.1f\", $b_seite / 5e6}")"
  printf '   Korpus als Text      %s Befehle, %s je Byte\n' "$b_text" "$(awk "BEGIN{printf \"%.2f\", $b_text / 5e6}")"
fi
