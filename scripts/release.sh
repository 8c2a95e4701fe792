#!/usr/bin/env bash
# Makes the Windows release from the win32 build (RelWithDebInfo: optimised,
# with the debug information that goes into the second zip):
#   OUT/gifstage-VERSION-win32.zip        gifstage.u32, gifinfo.exe and
#                                         gifprep.exe stripped, README.html
#                                         (docs/authors.md) with its pictures,
#                                         LICENSE.txt and licences/
#   OUT/gifstage-VERSION-win32-debug.zip  FILE.debug of each, which the stripped
#                                         file names by its .gnu_debuglink
#   scripts/release.sh [OUT]              (OUT: dist)
# The zips hold the same bytes each time for the same build: files in a fixed
# order, dated by the last commit (or SOURCE_DATE_EPOCH), no owner or mode of
# the machine's.
set -euo pipefail
out=$(realpath -m "${1:-$(dirname "$0")/../dist}")
cd "$(dirname "$0")/.."
. scripts/common.sh
need_packages "${WIN32_BUILD_PACKAGES[@]}" "${RELEASE_PACKAGES[@]}"

build=build/win32
# The binaries that ship, where the build writes them (the zip holds them at
# its top), and their targets.
shipped=(gifstage.u32 tools/gifinfo/gifinfo.exe tools/gifprep/gifprep.exe)
targets=(gifstage gifinfo gifprep)

configure_win32
cmake --build --preset win32 -j "$(nproc)" --target "${targets[@]}" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "release: no project version in $build/CMakeCache.txt" >&2; exit 1; }
name=gifstage-$version-win32

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
files=$stage/$name
debug=$stage/$name-debug
mkdir -p "$files/licences" "$debug"

# The binutils date the PE files they write by SOURCE_DATE_EPOCH, the zips'
# entries are dated by it too.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date -r CMakeLists.txt +%s)}

# Each binary without its debug information, which goes beside it as
# FILE.debug; the debuglink names that file and carries its CRC.
for path in "${shipped[@]}"; do
  f=$(basename "$path")
  i686-w64-mingw32-objcopy --only-keep-debug "$build/$path" "$debug/$f.debug"
  i686-w64-mingw32-strip --strip-all -o "$files/$f" "$build/$path"
  (cd "$debug" && i686-w64-mingw32-objcopy --add-gnu-debuglink="$f.debug" "$files/$f")
done

# The authors' documentation as one page a browser opens from the folder,
# with the pictures it shows beside it.
html_text() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g'; }
title=$(sed -n '1s/^# //p' docs/authors.md | html_text)
{
  cat <<HTML
<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>$title</title>
<style>
body { font-family: Segoe UI, Tahoma, sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em; line-height: 1.45; }
pre, code { font-family: Consolas, monospace; }
pre { background: #f4f4f4; padding: .6em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: .2em .6em; text-align: left; }
img { max-width: 100%; }
.release { color: #666; font-size: smaller; }
</style>
</head>
<body>
HTML
  cmark-gfm --extension table --extension autolink docs/authors.md | python3 scripts/heading_ids.py
  echo "<p class=\"release\">gifstage $version</p>"
  printf '</body>\n</html>\n'
} > "$files/README.html"
for picture in $(grep -o '<img src="[^":]*"' "$files/README.html" | sed 's/^<img src="//; s/"$//' | sort -u); do
  [ -f "docs/$picture" ] || { echo "release: docs/authors.md shows $picture, which is not in docs/" >&2; exit 1; }
  install -D -m 0644 "docs/$picture" "$files/$picture"
done

cp LICENSE "$files/LICENSE.txt"
cp licences/*.txt "$files/licences/"

# pack DIR ZIP: DIR's files at the zip's top, deterministically.
pack() {
  find "$1" -type f -exec chmod 0644 {} + -o -type d -exec chmod 0755 {} +
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  rm -f "$2"
  (cd "$1" && find . -type f | LC_ALL=C sort | sed 's|^\./||' | TZ=UTC zip -X -D -q "$2" -@)
}
mkdir -p "$out"
pack "$files" "$stage/$name.zip"
pack "$debug" "$stage/$name-debug.zip"
mv "$stage/$name.zip" "$stage/$name-debug.zip" "$out/"
echo "wrote $out/$name.zip and $out/$name-debug.zip:"
(cd "$files" && find . -type f | LC_ALL=C sort | sed 's|^\./||' | xargs ls -l | awk '{ printf "  %9d  %s\n", $5, $9 }')
