#!/usr/bin/env bash
# Parameter records written by `brisca-cli params` drive render: a RAW sidecar's options
# change the development, a format parameters file the output options.
set -euo pipefail
CLI="$1"
CR2=/usr/share/doc/rawtran/IMG_5952.CR2
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

convert -size 300x200 plasma: -seed 3 -depth 8 "$T/in.png"
"$CLI" params "$T/low.dt" JPEG_Quality=20
"$CLI" params "$T/plain.dt" TIFF_Compression=0
"$CLI" render "$T/in.png" "$T/q90.jpg"
"$CLI" render "$T/in.png" "$T/q20.jpg" --format-params "$T/low.dt"
[ "$(identify -format '%Q' "$T/q20.jpg")" = 20 ] || fail "JPEG quality not applied"
[ "$(stat -c %s "$T/q20.jpg")" -lt "$(stat -c %s "$T/q90.jpg")" ] || fail "quality 20 is not smaller"
"$CLI" render "$T/in.png" "$T/plain.tif" --format-params "$T/plain.dt"
[ "$(identify -format '%C' "$T/plain.tif")" = None ] || fail "TIFF compression not applied"

set +e
"$CLI" params "$T/x.dt" Unknown=1 2>/dev/null; [ $? = 2 ] || fail "unknown field accepted"
"$CLI" params "$T/x.dt" JPEG_Quality=high 2>/dev/null; [ $? = 2 ] || fail "bad value accepted"
set -e

if [ -f "$CR2" ]; then
  "$CLI" params "$T/half.nder" RAW_HalfSize=1
  "$CLI" render "$CR2" "$T/half.png" --raw-params "$T/half.nder"
  [ "$(identify -format '%wx%h' "$T/half.png")" = 1761x1174 ] || fail "half size RAW sidecar not applied"
fi
echo ok
