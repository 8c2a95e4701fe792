#!/usr/bin/env bash
# Builds the fuzz target with clang (libFuzzer, ASan, UBSan) and runs it for
# SECONDS (default 60) from the corpus and the regression inputs.
#   scripts/fuzz.sh [SECONDS] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
need_packages "${NATIVE_PACKAGES[@]}" clang libclang-rt-dev

seconds=${1:-60}
jobs=${2:-1}
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target load_fuzzer
mkdir -p build/fuzz/corpus build/fuzz/artifacts
root=$(pwd)
seeds=("$root/tests/fuzz/regressions")
corpus=$(realpath -m "${GIFSTAGE_CORPUS_DIR:-../shared/corpus}")
[ -d "$corpus" ] && seeds+=("$corpus")
parallel=()
# Several jobs write their logs (fuzz-N.log) into build/fuzz.
[ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
cd build/fuzz
# Large screens are legal up to the pixel budget: allow the memory they take.
./tests/fuzz/load_fuzzer corpus "${seeds[@]}" -max_total_time="$seconds" \
  -rss_limit_mb=4096 -malloc_limit_mb=2048 -timeout=60 -max_len=16384 "${parallel[@]}" \
  -artifact_prefix=artifacts/ -print_final_stats=1
