#!/usr/bin/env bash
# The damaged-file corpus (tests/data/damaged: truncations and absurd header sizes of
# every readable format): render and info each end with exit 1 and the load message
# with its reason, never with a signal, a hang or an output file.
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
    err="$(timeout -s KILL 60 "$CLI" "${args[@]}" 2>&1 > /dev/null)"; rc=$?
    [ $rc = 1 ] || fail "$cmd $(basename "$f"): exit $rc: $err"
    [[ "$err" =~ ^"brisca-cli $cmd: This image could not be loaded. "$reasons$ ]] || fail "$cmd $(basename "$f"): $err"
    [[ "$err" != *" @ "* && "$err" != *".c/"* && "$err" != *"$DIR"* ]] || fail "library noise: $err"
    [ ! -e "$T/out.png" ] || fail "$cmd $(basename "$f") wrote an output"
  done
  n=$((n + 1))
done
[ $n -ge 20 ] || fail "only $n files"
echo "ok: $n files"
