#!/usr/bin/env bash
# The main job: builds gifstage and shows a GIF as the control loads and
# paints it. With no FILE it uses the project's own example animation.
#   scripts/demo.sh [FILE]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
need_packages "${NATIVE_PACKAGES[@]}"

cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/native -j "$(nproc)" --target gifinfo examplegif >/dev/null
file=${1:-}
if [ -z "$file" ]; then
  file=build/native/example.gif
  build/native/tools/examplegif/examplegif "$file"
fi
build/native/tools/gifinfo/gifinfo "$file" || true
out=build/native/render
rm -rf "$out"
build/native/tools/gifinfo/gifinfo --render "$out" "$file" || true
echo "screenshots of each step, as the control paints them: $out/step-*.png (timings in $out/steps.json)"
