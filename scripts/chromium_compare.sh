#!/usr/bin/env bash
# Frame for frame, ShowGif (gifinfo --render --browser --color 0 of BUILD_DIR)
# against headless Chromium (WebCodecs ImageDecoder and <img>, through
# puppeteer-core: tools/chromium_frames/), and prints the table.
#   scripts/chromium_compare.sh BUILD_DIR [FILE|DIR...]
# Default: the corpus, tests/fixtures/browser, the fuzz finds' GIFs and the
# rule fixtures that BUILD_DIR's write_rule_fixtures writes. Output and work
# files go to BUILD_DIR/chromium_compare/. Exit 0 when every file agrees, 3
# when one differs. Needs Debian's chromium and nodejs (and npm), and the
# npm registry once for puppeteer-core; no part of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
[ $# -ge 1 ] || { echo "usage: scripts/chromium_compare.sh BUILD_DIR [FILE|DIR...]" >&2; exit 2; }
build=$(realpath "$1")
shift
packages=("${CHROMIUM_PACKAGES[@]}")
# A Node.js from elsewhere (NodeSource's) brings its own npm; Debian's npm would conflict with it.
command -v npm >/dev/null || packages+=(npm)
need_packages "${packages[@]}"

tool=tools/chromium_frames
if [ ! -d "$tool/node_modules/puppeteer-core" ] || [ "$tool/package-lock.json" -nt "$tool/node_modules/.package-lock.json" ]; then
  (cd "$tool" && npm ci --no-audit --no-fund --loglevel=error)
fi
cmake --build "$build" -j 8 --target gifinfo chromium_compare write_rule_fixtures >/dev/null

out="$build/chromium_compare"
rm -rf "$out"
mkdir -p "$out/ours" "$out/chromium" "$out/rules"
"$build/tools/chromium_frames/write_rule_fixtures" "$out/rules" >/dev/null

inputs=("$@")
if [ ${#inputs[@]} -eq 0 ]; then
  corpus=$(realpath -m "${GIFSTAGE_CORPUS_DIR:-../shared/corpus}")
  [ -d "$corpus" ] || corpus=/work/shared/corpus
  inputs=("$corpus" tests/fixtures/browser tests/fuzz/regressions tests/fuzz/browser-regressions "$out/rules")
fi
files=()
for input in "${inputs[@]}"; do
  if [ -d "$input" ]; then
    while IFS= read -r f; do files+=("$f"); done < <(find "$input" -maxdepth 1 -type f -iname '*.gif' | sort)
  elif [ -f "$input" ]; then
    files+=("$input")
  else
    echo "chromium_compare: no such file or folder: $input" >&2
    exit 2
  fi
done

# A key a file, its name less .gif, its folder's name before it where two share a name.
list="$out/files.tsv"
: > "$list"
declare -A taken=()
for f in "${files[@]}"; do
  path=$(realpath "$f")
  key=$(basename "$path")
  key=${key%.[gG][iI][fF]}
  [ -n "${taken[$key]:-}" ] && key="$(basename "$(dirname "$path")")-$key"
  taken[$key]=1
  printf '%s\t%s\n' "$key" "$path" >> "$list"
  # gifinfo exits 1 for a load error: that is a finding, kept beside the steps.
  "$build/tools/gifinfo/gifinfo" --render "$out/ours/$key" --browser --color 0 "$path" \
    > "$out/ours/$key.log" 2>&1 || true
done

node "$tool/frames.mjs" "$out/chromium" --list "$list" > "$out/chromium.log"
tail -n 1 "$out/chromium.log"
status=0
"$build/tools/chromium_frames/chromium_compare" --chromium "$out/chromium" --ours "$out/ours" --list "$list" \
  | tee "$out/table.txt" || status=$?
exit $status
