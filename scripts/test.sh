#!/usr/bin/env bash
# Builds everything and runs every test: the win32 build's suite under Wine,
# the native build with the end-to-end tests of the real plug-in in the
# stand-in host, a bounded run of the fuzz target, and the native suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
need_packages "${NATIVE_PACKAGES[@]}" "${WIN32_PACKAGES[@]}"

jobs=$(nproc)
root=$(pwd)
use_project_wine

echo "== win32 build: gifstage.u32, the stand-in host, the suite under Wine"
configure_win32 -DGIFSTAGE_WERROR=ON
cmake --build build/win32 -j "$jobs"
"${XVFB[@]}" ctest --test-dir build/win32 --output-on-failure

echo "== native build (warnings are errors), with the end-to-end tests"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGIFSTAGE_WERROR=ON \
  -DGIFSTAGE_WIN32_DIR="$root/build/win32" >/dev/null
cmake --build build/native -j "$jobs"
ctest --test-dir build/native --output-on-failure -j "$jobs"

echo "== fuzzing: 60 seconds from the corpus and the regression inputs"
bash scripts/fuzz.sh 60

echo "== sanitizers: address, undefined behaviour"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DGIFSTAGE_WERROR=ON -DGIFSTAGE_SANITIZE=ON >/dev/null
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
