#!/usr/bin/env bash
# An export killed in the middle of a write (SIGINT, SIGTERM, SIGKILL): every output
# is complete or absent, SIGINT and SIGTERM leave no temporary file (nor SIGKILL, where
# the file being written has no name yet), and the sidecars are untouched.
set -uo pipefail
CLI="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
DATA="$(cd "$(dirname "$0")/../data" && pwd)"
export HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config"
ZOV="$T/zov"; mkdir -p "$ZOV" "$T/in"
convert -size 1600x1200 xc: -seed 5 +noise Random -depth 8 "$T/noise.png"
for i in $(seq 1 8); do
  convert "$T/noise.png" -roll +$((i * 37))+$((i * 11)) "$T/in/p$i.png"
  cp "$DATA/twelve_slots.zadi" "$ZOV/$("$CLI" key "$T/in/p$i.png" | cut -d' ' -f1).zadi"
done
sidecars() { (cd "$ZOV" && sha256sum ./*); }
before="$(sidecars)"

for ext in .bmp .png .tif; do
  "$CLI" export --sidecars "$ZOV" --out "$T/ref$ext" --format $ext --jobs 2 "$T"/in/*.png > /dev/null || fail "reference run"
  for sig in INT TERM KILL; do
    out="$T/out$ext-$sig"
    mkdir -p "$out"
    # A background job starts with SIGINT ignored; a terminal's Ctrl-C finds it at its default.
    env --default-signal=INT "$CLI" export --sidecars "$ZOV" --out "$out" --format $ext --jobs 2 "$T"/in/*.png \
      > /dev/null 2>&1 &
    pid=$!
    # Wait for a writer's temporary file, or for the first output where the writers
    # fill files without a name, then strike while the next ones are being written.
    for _ in $(seq 1 400); do
      compgen -G "$out/.*" > /dev/null && break
      compgen -G "$out/*" > /dev/null && break
      sleep 0.01
    done
    kill -$sig $pid
    wait $pid; rc=$?
    [ $rc -gt 128 ] || fail "$ext $sig: the export ended by itself ($rc) before the signal"
    for f in "$out"/* "$out"/.[!.]*; do
      [ -e "$f" ] || continue
      name="$(basename "$f")"
      if [[ "$name" == .* ]]; then
        # ImageMagick's formats (.bmp) are written under a temporary name, which only
        # SIGKILL leaves (for the next run to remove); the others have none to leave.
        [ $sig = KILL ] && [ $ext = .bmp ] || fail "$ext $sig left the temporary file $name"
      else
        cmp -s "$f" "$T/ref$ext/$name" || fail "$ext $sig: $name is incomplete"
      fi
    done
  done
done
[ "$(sidecars)" = "$before" ] || fail "sidecars changed"
echo ok
