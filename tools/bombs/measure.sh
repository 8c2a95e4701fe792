#!/usr/bin/env bash
# Wall time and peak memory of loading each hostile file, natively through
# gifinfo and in the stand-in host under Wine (see README.md here).
#   tools/bombs/measure.sh NATIVE_BUILD [WIN32_BUILD]
#   tools/bombs/measure.sh --tools NATIVE_BUILD
# NATIVE_BUILD holds tools/gifinfo/gifinfo ("-" skips the native runs),
# WIN32_BUILD gifstage.u32 and standin.exe. Files go to $BOMBS (default
# /tmp/bombs); each run is cut after $LIMIT seconds (default 120, 300 under
# Wine), which the status 124 shows; under Wine each file runs $RUNS times
# (default 3).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = --tools ]; then
  # Each file through each tool that reads it by the reference view, and
  # gifinfo's plain summary: seconds and peak KB, each run cut after $LIMIT
  # seconds (default 60; status 124) and held to $MEMORY bytes of address
  # space (default 12,000,000,000), so that the machine survives the runs.
  native=$(realpath "$2")
  bombs=${BOMBS:-/tmp/bombs}
  python3 "$here/make_bombs.py" "$bombs" >/dev/null
  out=$(mktemp -d)
  echo "file	bytes	tool	status	seconds	peak KB"
  for f in "$bombs"/*.gif "$here"/../../tests/fuzz/regressions/*.gif; do
    for tool in summary check sheet gifprep; do
      case $tool in
        summary) cmd=("$native/tools/gifinfo/gifinfo" "$f") ;;
        check) cmd=("$native/tools/gifinfo/gifinfo" --check "$f") ;;
        sheet) cmd=("$native/tools/gifinfo/gifinfo" --sheet "$out/sheet.png" "$f") ;;
        gifprep) cmd=("$native/tools/gifprep/gifprep" "$f" "$out/prepared.gif") ;;
      esac
      /usr/bin/time -o "$out/time" -f "%e %M" timeout "${LIMIT:-60}" \
        prlimit --as="${MEMORY:-12000000000}" "${cmd[@]}" >/dev/null 2>&1
      status=$?
      read -r seconds peak < <(tail -1 "$out/time")
      printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$(basename "$f")" "$(stat -c %s "$f")" "$tool" "$status" \
        "$seconds" "$peak"
      rm -f "$out"/sheet*.png "$out/prepared.gif"
    done
  done
  rm -rf "$out"
  exit 0
fi
native=$1
[ "$native" = - ] || native=$(realpath "$native")
win32=${2:+$(realpath "$2")}
bombs=${BOMBS:-/tmp/bombs}
corpus=$(realpath -m "${GIFSTAGE_CORPUS_DIR:-$here/../../../shared/corpus}")
python3 "$here/make_bombs.py" "$bombs" >/dev/null

files=("$corpus/gifplayer-muybridge.gif")
for name in huge-frame-small-screen huge-interlaced-frame-small-screen run-on-interlaced-1x2 \
            large-screen-many-small-frames huge-screen-no-frames million-one-byte-frames; do
  files+=("$bombs/$name.gif")
done

# The JSON report of many frames takes memory of its own: the summary's run
# (one line a frame) is measured too.
[ "$native" = - ] && files=()
[ ${#files[@]} -gt 0 ] && echo "file, bytes; gifinfo --json: exit status, seconds, peak KB, error; gifinfo: seconds, peak KB"
for f in "${files[@]}"; do
  out=$(mktemp)
  /usr/bin/time -o "$out.time" -f "%e %M" timeout "${LIMIT:-120}" \
    "$native/tools/gifinfo/gifinfo" --json "$f" >"$out" 2>/dev/null
  status=$?
  error=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get("error", ""))' "$out" 2>/dev/null)
  /usr/bin/time -o "$out.plain" -f "%e %M" timeout "${LIMIT:-120}" \
    "$native/tools/gifinfo/gifinfo" "$f" >/dev/null 2>&1
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(basename "$f")" "$(stat -c %s "$f")" "$status" \
    "$(tail -1 "$out.time")" "${error:--}" "$(tail -1 "$out.plain")"
  rm -f "$out" "$out.time" "$out.plain"
done

[ -n "$win32" ] || exit 0
# DisplayAnimatedGif under Wine: the whole stand-in run, less a run with a
# tiny well-formed file (the host's own start and end).
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-/tmp/bombs-wineprefix}
winpath() { printf 'Z:%s' "${1//\//\\}"; }
dll=$(winpath "$win32/gifstage.u32")
standin="$win32/standin.exe"
echo "standin display: file, then exit status and seconds of each run"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  standin=$1 dll=$2 limit=$3 runs=$4; shift 4
  wine "$standin" "$dll" display "$1" 0 0 1 exists >/dev/null 2>&1  # the prefix, made once
  for f in "$@"; do
    line="$(basename "${f//\\//}")"
    for ((run = 0; run < runs; ++run)); do
      /usr/bin/time -o /tmp/bombs-time.$$ -f %e timeout "$limit" wine "$standin" "$dll" display "$f" 0 0 1 \
        exists >/dev/null 2>&1
      status=$?
      line+="	$status $(tail -1 /tmp/bombs-time.$$)"
    done
    echo "$line"
  done
  rm -f /tmp/bombs-time.$$' _ "$standin" "$dll" "${LIMIT:-300}" "${RUNS:-3}" "$(winpath "$bombs/tiny.gif")" \
  "$(winpath "$bombs/run-on-interlaced-1x2.gif")"
