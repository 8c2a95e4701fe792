#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each
# for SECONDS (default 60) from its seeds and kept finds:
#   load_fuzzer  the loader, painting and ticks (seeds: the corpus, regressions/)
#   host_fuzzer  sequences of host calls (seeds and finds: host-regressions/)
#   prep_fuzzer  the tools' path: reference view, gifprep, the control playing
#                gifprep's output (seeds: the corpus, the browser fixtures,
#                prep-regressions/)
#   browser_fuzzer the browser family's control: load, ticks, chosen frames, pause,
#                resume, colour and backdrop (seeds: the corpus, the browser
#                fixtures, browser-regressions/)
# The browser and host targets take inputs of up to about a megabyte, and
# start from large hostile shapes as well (large_seeds): a reading that is
# not linear in the file's size shows only in large files.
#   scripts/fuzz.sh [SECONDS] [JOBS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
need_packages "${NATIVE_PACKAGES[@]}" clang libclang-rt-dev

seconds=${1:-60}
jobs=${2:-1}
shift $(( $# > 2 ? 2 : $# ))
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(load_fuzzer host_fuzzer prep_fuzzer browser_fuzzer)
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target "${targets[@]}" large_seeds
root=$(pwd)
corpus=$(realpath -m "${GIFSTAGE_CORPUS_DIR:-../shared/corpus}")
parallel=()
# Several jobs write their logs (fuzz-N.log) into build/fuzz.
[ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
cd build/fuzz
# A library's own leaks (named and explained in the file) are not findings.
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for target in "${targets[@]}"; do
  echo "== $target, $seconds s"
  mkdir -p "corpus-$target" "artifacts-$target"
  max_len=16384 rss=2048
  case $target in
    load_fuzzer)
      seeds=("$root/tests/fuzz/regressions")
      [ -d "$corpus" ] && seeds+=("$corpus") ;;
    host_fuzzer)
      seeds=("$root/tests/fuzz/host-regressions")
      # Each animation may take the control's 512 MiB, and the in-memory
      # backend pictures its window beside it: a few large ones at once
      # pass 2 GiB.
      max_len=1100000 rss=4096
      ./tests/fuzz/large_seeds host "corpus-$target" ;;
    prep_fuzzer)
      seeds=("$root/tests/fuzz/prep-regressions" "$root/tests/fixtures/browser")
      [ -d "$corpus" ] && seeds+=("$corpus") ;;
    browser_fuzzer)
      seeds=("$root/tests/fuzz/browser-regressions" "$root/tests/fixtures/browser")
      [ -d "$corpus" ] && seeds+=("$corpus")
      max_len=1100000
      ./tests/fuzz/large_seeds browser "corpus-$target" ;;
  esac
  # The loader's budget is small in the target: a gigabyte of memory is never
  # needed; the limits catch what would still grow.
  "./tests/fuzz/$target" "corpus-$target" "${seeds[@]}" -max_total_time="$seconds" \
    -rss_limit_mb="$rss" -malloc_limit_mb=1024 -timeout=20 -max_len="$max_len" "${parallel[@]}" \
    -artifact_prefix="artifacts-$target/" -print_final_stats=1
done
