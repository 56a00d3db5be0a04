#!/usr/bin/env bash
# brisca-cli preview: large images show the reduced preview, small ones their own size.
set -euo pipefail
CLI="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
size_of() { identify -format '%wx%h' "$1"; }
printf '\x07\x00\x00\x00IECHAIN\x24\x2c\x00\x00\x00\x00\x00\x00\x2a\x00\x00\x00' > "$T/empty.zadi"

convert -size 2000x1500 gradient:red-blue -depth 8 "$T/big.png"
"$CLI" preview "$T/big.png" "$T/big-view.png" --chain "$T/empty.zadi"
[ "$(size_of "$T/big-view.png")" = 1600x1200 ] || fail "big preview is $(size_of "$T/big-view.png")"
"$CLI" render "$T/big.png" "$T/big-full.png" --chain "$T/empty.zadi"
[ "$(size_of "$T/big-full.png")" = 2000x1500 ] || fail "render is not full size"

convert -size 300x200 gradient:red-blue -depth 8 "$T/small.png"
"$CLI" preview "$T/small.png" "$T/small-view.png"
[ "$(compare -metric AE "$T/small.png" "$T/small-view.png" null: 2>&1)" = 0 ] || fail "small preview changed"
echo ok
