#!/usr/bin/env bash
# Settings files that are not regular files (a FIFO, a folder) are refused at once with
# a message naming them, never waited on; a sidecar folder that is missing or is a file
# is an error, not a paste that changes nothing.
set -uo pipefail
CLI="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
DATA="$(cd "$(dirname "$0")/../data" && pwd)"
export HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config"
ZOV="$T/zov"; mkdir -p "$ZOV" "$T/out"
key() { "$CLI" key "$1" | cut -d' ' -f1; }
convert -size 40x30 xc:gray "$T/in.png"
printf 'raw photo' > "$T/x.nef"
printf 'source' > "$T/from.jpg"
cp "$DATA/twelve_slots.zadi" "$ZOV/$(key "$T/from.jpg").zadi"
mkfifo "$ZOV/$(key "$T/in.png").zadi" "$ZOV/$(key "$T/x.nef").nder" "$T/fifo.zadi" "$T/fifo.nder" "$T/fifo.dt"

# expect_refused WHAT NAME COMMAND...: exit 1 within the time limit, naming NAME.
expect_refused() {
  local what="$1" name="$2"; shift 2
  local err rc
  err="$(timeout 10 "$@" 2>&1)"; rc=$?
  [ $rc != 124 ] || fail "$what: still waiting after 10 s"
  [ $rc = 1 ] || fail "$what: exit $rc: $err"
  grep -qF "$name" <<< "$err" || fail "$what does not name $name: $err"
  grep -q "not a regular file" <<< "$err" || fail "$what gives no reason: $err"
}
expect_refused "adjustment sidecar in export" "$(key "$T/in.png").zadi" \
  "$CLI" export --sidecars "$ZOV" --out "$T/out" "$T/in.png"
expect_refused "adjustment sidecar in paste" "$(key "$T/in.png").zadi" \
  "$CLI" paste-adjustments --sidecars "$ZOV" "$T/from.jpg" "$T/in.png"
expect_refused "RAW sidecar in paste" "$(key "$T/x.nef").nder" \
  "$CLI" paste-adjustments --sidecars "$ZOV" "$T/from.jpg" "$T/x.nef"
expect_refused "chain" "$T/fifo.zadi" "$CLI" render "$T/in.png" "$T/out/a.png" --chain "$T/fifo.zadi"
expect_refused "chain-info" "$T/fifo.zadi" "$CLI" chain-info "$T/fifo.zadi"
expect_refused "RAW parameters" "$T/fifo.nder" "$CLI" render "$T/in.png" "$T/out/a.jpg" --raw-params "$T/fifo.nder"
expect_refused "format parameters in render" "$T/fifo.dt" "$CLI" render "$T/in.png" "$T/out/a.png" --format-params "$T/fifo.dt"
expect_refused "format parameters in export" "$T/fifo.dt" \
  "$CLI" export --sidecars "$ZOV" --out "$T/out" --format-params "$T/fifo.dt" "$T/from.jpg"
expect_refused "written chain" "$T/fifo.zadi" "$CLI" chain-roundtrip "$DATA/twelve_slots.zadi" "$T/fifo.zadi"
expect_refused "written parameters" "$T/fifo.nder" "$CLI" params "$T/fifo.nder"

# paste-adjustments --sidecars at a missing folder or at a file: exit 1 with the path and why.
printf 'x' > "$T/afile"
for dir in "$T/missing" "$T/afile"; do
  err="$("$CLI" paste-adjustments --sidecars "$dir" "$T/from.jpg" "$T/in.png" 2>&1)"; rc=$?
  [ $rc = 1 ] || fail "--sidecars $dir: exit $rc: $err"
  grep -qF "$dir" <<< "$err" || fail "--sidecars $dir is not named: $err"
  grep -qiE "no such|not a folder" <<< "$err" || fail "--sidecars $dir gives no reason: $err"
done
echo ok
