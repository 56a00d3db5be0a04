#!/usr/bin/env bash
# The damaged-file corpus (tests/data/damaged: truncations and absurd header sizes of
# every readable format): render and info each end with exit 1 and the load message
# with its reason, never with a signal, a hang or an output file. Files cut within
# their image data (*-cut-in-data.*) have a part that reads: info shows their rows and
# says the damage, render still refuses them.
set -uo pipefail
CLI="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
DIR="$(cd "$(dirname "$0")/../data/damaged" && pwd)"
reasons='(It is not an image format Brisca reads\.|The file is damaged: .+\.|It is too large: [0-9]+ x [0-9]+ pixels; Brisca reads images of at most 65535 pixels a side and 300 megapixels\.|It is too large for the system.s ImageMagick policy, .+\.)'
n=0
for f in "$DIR"/*; do
  for cmd in render info; do
    if [ $cmd = render ]; then args=(render "$f" "$T/out.png"); else args=(info "$f"); fi
    err="$(timeout -s KILL 60 "$CLI" "${args[@]}" 2>&1 > "$T/rows")"; rc=$?
    if [ $cmd = info ] && [[ "$f" == *-cut-in-data.* ]]; then
      [ $rc = 0 ] || fail "$cmd $(basename "$f"): exit $rc: $err"
      [[ "$err" =~ ^"brisca-cli info: The file is damaged: "[A-Z]+": ".+\.$ ]] || fail "$cmd $(basename "$f"): $err"
      grep -q $'^General\t' "$T/rows" || fail "$cmd $(basename "$f"): no rows"
      continue
    fi
    [ $rc = 1 ] || fail "$cmd $(basename "$f"): exit $rc: $err"
    [[ "$err" =~ ^"brisca-cli $cmd: This image could not be loaded. "$reasons$ ]] || fail "$cmd $(basename "$f"): $err"
    [[ "$err" != *" @ "* && "$err" != *".c/"* && "$err" != *"$DIR"* ]] || fail "library noise: $err"
    [ ! -e "$T/out.png" ] || fail "$cmd $(basename "$f") wrote an output"
  done
  n=$((n + 1))
done
[ $n -ge 20 ] || fail "only $n files"

# A camera-like JPEG cut at 50,000 bytes: never written or counted as written, by
# either way a JPEG goes (band by band at its size, whole when resized).
convert -seed 3 -size 600x400 xc:gray +noise Random -quality 92 "$T/whole.jpg"
head -c 50000 "$T/whole.jpg" > "$T/cut.jpg"
damage='The file is damaged: JPEG: Premature end of JPEG file.'
for args in "$T/out.jpg" "$T/out.jpg --size 300x200" "$T/out.png"; do
  err="$("$CLI" render "$T/cut.jpg" $args 2>&1)"; rc=$?
  [ $rc = 1 ] || fail "render $args: exit $rc"
  [ "$err" = "brisca-cli render: This image could not be loaded. $damage" ] || fail "render $args: $err"
  [ -z "$(ls "$T" | grep out)" ] || fail "render $args wrote $(ls "$T" | grep out)"
done
for size in "" "--size 300x200"; do
  "$CLI" export --sidecars "$T/none" --out "$T/exported" $size "$T/cut.jpg" "$T/whole.jpg" > "$T/log"; rc=$?
  [ $rc = 1 ] || fail "export $size: exit $rc"
  printf '%s\n' "$T/cut.jpg: failed: This image could not be loaded. $damage" "$T/whole.jpg: written $T/exported/whole.jpg" \
    "1 written, 0 skipped, 1 failed" | diff - "$T/log" || fail "export $size: report"
  [ "$(ls -A "$T/exported")" = whole.jpg ] || fail "export $size left $(ls -A "$T/exported")"
  rm -r "$T/exported"
done
"$CLI" info "$T/cut.jpg" > "$T/rows" 2> "$T/err" || fail "info of the cut JPEG"
grep -qx $'General\tOriginal Size:\t600 x 400 pixels' "$T/rows" || fail "info rows: $(cat "$T/rows")"
[ "$(cat "$T/err")" = "brisca-cli info: $damage" ] || fail "info: $(cat "$T/err")"
echo "ok: $n files"
