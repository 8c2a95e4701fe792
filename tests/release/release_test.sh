#!/usr/bin/env bash
# The Windows release: scripts/release.sh run twice into a scratch folder,
# then the zips unpacked and checked (check_release.py), the stripped plug-in
# played in the stand-in host under Wine.
#   tests/release/release_test.sh [NATIVE_BUILD_DIR]
# With a native build folder, gifinfo's and gifprep's --version are checked
# against the release's version too.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/common.sh
need_packages python3 "${WIN32_PACKAGES[@]}"
use_project_wine

scratch=build/release-test
rm -rf "$scratch"
mkdir -p "$scratch"
bash scripts/release.sh "$scratch/first" > "$scratch/first.log"
bash scripts/release.sh "$scratch/second" > "$scratch/second.log"
cmake --build --preset win32 -j "$(nproc)" --target standin version_info >/dev/null
RELEASE_DIR=$scratch/first RELEASE_AGAIN_DIR=$scratch/second WIN32_DIR=build/win32 NATIVE_DIR=${1:-} \
  SCRATCH=$scratch timeout 300 "${XVFB[@]}" python3 tests/release/check_release.py
