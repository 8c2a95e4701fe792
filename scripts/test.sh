#!/usr/bin/env bash
# Builds everything and runs every test: the native build, the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
need_packages "${NATIVE_PACKAGES[@]}"

jobs=$(nproc)

echo "== native build (warnings are errors)"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGIFSTAGE_WERROR=ON >/dev/null
cmake --build build/native -j "$jobs"
ctest --test-dir build/native --output-on-failure -j "$jobs"

echo "== sanitizers: address, undefined behaviour"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DGIFSTAGE_WERROR=ON -DGIFSTAGE_SANITIZE=ON >/dev/null
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
