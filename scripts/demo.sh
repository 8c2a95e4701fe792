#!/usr/bin/env bash
# The main job: builds gifstage.u32 and the stand-in host, and plays a GIF
# in the stand-in host under Wine, as Authorware would show it. With no FILE
# it plays the project's own example animation.
#   scripts/demo.sh [FILE]
# With a display ($DISPLAY set) the animation plays in a window until it is
# closed; without one it runs under Xvfb and writes PNG screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
need_packages "${NATIVE_PACKAGES[@]}" "${WIN32_PACKAGES[@]}"

jobs=$(nproc)
root=$(pwd)
use_project_wine
configure_win32
cmake --build build/win32 -j "$jobs" --target gifstage standin >/dev/null
cmake --preset native >/dev/null
cmake --build build/native -j "$jobs" --target examplegif bmp2png >/dev/null

file=${1:-}
if [ -z "$file" ]; then
  file=build/native/example.gif
  build/native/tools/examplegif/examplegif "$file"
fi
file=$(realpath "$file")
wine_path() { echo "Z:${1//\//\\}"; }
standin=(wine build/win32/standin.exe "$(wine_path "$root/build/win32/gifstage.u32")")
# Colour code 9 (silver) behind transparent pixels, at 20, 20.
display=(display "$(wine_path "$file")" 20 20 9 attach)

if [ -n "${DISPLAY:-}" ]; then
  echo "Playing $file in the stand-in host; close its window to stop."
  "${standin[@]}" catalogue "${display[@]}" show
  exit 0
fi

out=build/demo
rm -rf "$out"
mkdir -p "$out"
shots=()
for i in $(seq -w 0 15); do
  shots+=(wait 150 capture "$(wine_path "$root/$out/shot-$i.bmp")" 0 0 320 240)
done
"${XVFB[@]}" "${standin[@]}" "${display[@]}" "${shots[@]}" erase wait 100 | tee "$out/standin.log"
for bmp in "$out"/shot-*.bmp; do
  build/native/tools/bmp2png/bmp2png "$bmp" "${bmp%.bmp}.png" && rm "$bmp"
done
echo "No display: played under Xvfb. Screenshots of the presentation window, every 150 ms:"
echo "  $out/shot-*.png (the stand-in's log of every call and message: $out/standin.log)"
