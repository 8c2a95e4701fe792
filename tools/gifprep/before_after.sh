#!/bin/bash
# How many files the control shows as a browser does, before and after
# gifprep, over one colour code, and the sizes in and out:
#   bash tools/gifprep/before_after.sh BUILD_DIR CODE FILE...
# CODE - leaves the colour out: the button face, and gifprep keeping the page.
# One line a file: before/after as `gifinfo --check` finds them (alike,
# differs, unreadable), then the sizes; the totals last.
set -u
build=$1 code=$2
shift 2
gifinfo=$build/tools/gifinfo/gifinfo gifprep=$build/tools/gifprep/gifprep
color=(--color "$code")
[ "$code" = - ] && color=()
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
verdict() {
  "$gifinfo" --check "${color[@]}" "$1" >/dev/null 2>&1
  case $? in 0) echo alike ;; 3) echo differs ;; *) echo unreadable ;; esac
}
readable=0 before=0 after=0
printf '%-45s %-10s %-10s %10s %10s\n' file before after in_bytes out_bytes
for f in "$@"; do
  b=$(verdict "$f")
  [ "$b" = unreadable ] && { printf '%-45s %-10s\n' "$(basename "$f")" "$b"; continue; }
  readable=$((readable + 1))
  [ "$b" = alike ] && before=$((before + 1))
  p=$out/$(basename "$f")
  if "$gifprep" "${color[@]}" "$f" "$p" >/dev/null 2>&1; then
    a=$(verdict "$p") size=$(stat -c %s "$p")
  else
    a="refused" size=-
  fi
  [ "$a" = alike ] && after=$((after + 1))
  printf '%-45s %-10s %-10s %10s %10s\n' "$(basename "$f")" "$b" "$a" "$(stat -c %s "$f")" "$size"
done
echo "readable by a browser: $readable; alike before gifprep: $before; after: $after"
