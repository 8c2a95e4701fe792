#!/usr/bin/env bash
# Builds everything and runs every test: the win32 build's suite under Wine,
# the native build with the end-to-end tests of the real plug-in in the
# stand-in host, the Windows release checked, a bounded run of the fuzz
# target, and the native suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
need_packages "${NATIVE_PACKAGES[@]}" "${WIN32_PACKAGES[@]}"

jobs=$(nproc)
use_project_wine

echo "== win32 build: gifstage.u32, the stand-in host, the suite under Wine"
configure_win32
cmake --build --preset win32 -j "$jobs"
"${XVFB[@]}" ctest --preset win32

echo "== native build (warnings are errors), with the end-to-end tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

echo "== release: the zips of scripts/release.sh unpacked and checked, the stripped plug-in played"
bash tests/release/release_test.sh build/native

echo "== fuzzing: 60 seconds of each target, from its seeds and kept finds"
bash scripts/fuzz.sh 60

echo "== sanitizers: address, undefined behaviour, leaks"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"
