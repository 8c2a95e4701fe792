#!/bin/bash
# One call over a whole folder against one call a file, in one run:
#   bash bench/batch_tools.sh BUILD_DIR [ROUNDS] [FOLDER...]
# BUILD_DIR is a native build (gifinfo, gifprep) or a win32 build (the .exe
# files, run under Wine). The folders (by default the corpus and the
# browser fixtures) are copied into one piece, fixtures in a subfolder.
# Rounds alternate the two ways; each line gives the median seconds and the
# ratio one-call-a-file over one-call (above 1: the folder call is faster):
#   check  gifinfo --check PIECE        against gifinfo --check FILE, each
#   prep   gifprep --out DIR PIECE      against gifprep FILE DIR/FILE, each
set -u
build=$(cd "$1" && pwd) rounds=${2:-5}
shift 2 2>/dev/null || shift $#
here=$(cd "$(dirname "$0")/.." && pwd)
folders=()
for f in "$@"; do folders+=("$(cd "$f" && pwd)"); done
[ ${#folders[@]} -eq 0 ] && folders=("$here/../shared/corpus" "$here/tests/fixtures/browser")
gifinfo=$build/tools/gifinfo/gifinfo gifprep=$build/tools/gifprep/gifprep run=()
if [ -e "$gifinfo.exe" ]; then
  gifinfo=$gifinfo.exe gifprep=$gifprep.exe run=(wine)
  export WINEDEBUG=-all
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/piece"
for i in "${!folders[@]}"; do
  to=$work/piece
  [ "$i" -gt 0 ] && to=$work/piece/sub$i && mkdir -p "$to"
  cp "${folders[$i]}"/*.gif "$to/"
done
cd "$work" || exit 1
mapfile -t files < <(find piece -iname '*.gif' | sort)
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.4f", b - a }'; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
declare -A times
for ((r = 0; r < rounds; r++)); do
  t=$(now); "${run[@]}" "$gifinfo" --check piece >/dev/null 2>&1; times[check_one]+="$(since "$t") "
  t=$(now); for f in "${files[@]}"; do "${run[@]}" "$gifinfo" --check "$f" >/dev/null 2>&1; done
  times[check_each]+="$(since "$t") "
  rm -rf out; t=$(now); "${run[@]}" "$gifprep" --out out piece >/dev/null 2>&1; times[prep_one]+="$(since "$t") "
  rm -rf out; t=$(now)
  for f in "${files[@]}"; do mkdir -p "out/$(dirname "$f")"; "${run[@]}" "$gifprep" "$f" "out/$f" >/dev/null 2>&1; done
  times[prep_each]+="$(since "$t") "
done
echo "${#files[@]} files, $rounds rounds, $(nproc) cores, ${run[*]:-native}"
for what in check prep; do
  one=$(tr ' ' '\n' <<<"${times[${what}_one]}" | grep . | median)
  each=$(tr ' ' '\n' <<<"${times[${what}_each]}" | grep . | median)
  printf '%-6s one call %.3f s, a call a file %.3f s, ratio %.2f\n' "$what" "$one" "$each" "$(awk -v a="$each" -v b="$one" 'BEGIN { print a / b }')"
done
