#!/usr/bin/env bash
# A sidecar being replaced is never seen torn or empty: two programs write the same
# photo's sidecar with different chains 500 times each while a third reads it; every
# read is one of the two chains, whole, and the last writer's chain stays.
set -uo pipefail
CLI="$1"
WRITES="${WRITES:-500}"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
DATA="$(cd "$(dirname "$0")/../data" && pwd)"
export HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config"
ZOV="$T/zov"; mkdir -p "$ZOV" "$T/a" "$T/b"
key() { "$CLI" key "$1" | cut -d' ' -f1; }

# Two sources with different chains: all twelve slots, and only the light slot of them.
printf 'source a' > "$T/a.jpg"; printf 'source b' > "$T/b.jpg"; printf 'the photo' > "$T/photo.jpg"
K="$(key "$T/photo.jpg")"
cp "$DATA/twelve_slots.zadi" "$ZOV/$(key "$T/a.jpg").zadi"
"$CLI" paste-adjustments --sidecars "$ZOV" --slots light "$T/a.jpg" "$T/b.jpg" > /dev/null || fail "making source b"
for s in a b; do
  cp "$ZOV"/*.zadi "$T/$s/"
  "$CLI" paste-adjustments --sidecars "$T/$s" "$T/$s.jpg" "$T/photo.jpg" > /dev/null || fail "chain $s"
  cp "$T/$s/$K.zadi" "$T/chain_$s"
done
cmp -s "$T/chain_a" "$T/chain_b" && fail "the two chains are the same"
cp "$T/chain_a" "$ZOV/$K.zadi"

# One paste process writes the photo's sidecar once per operand.
many=(); for _ in $(seq 1 "$WRITES"); do many+=("$T/photo.jpg"); done
"$CLI" paste-adjustments --sidecars "$ZOV" "$T/a.jpg" "${many[@]}" > "$T/wa.log" 2>&1 &
wa=$!
"$CLI" paste-adjustments --sidecars "$ZOV" "$T/b.jpg" "${many[@]}" > "$T/wb.log" 2>&1 &
wb=$!
sa="$(sha256sum < "$T/chain_a")"; sb="$(sha256sum < "$T/chain_b")"
reads=0; bad=0
while kill -0 $wa 2> /dev/null || kill -0 $wb 2> /dev/null; do
  s="$(sha256sum < "$ZOV/$K.zadi" 2> /dev/null)" || s=missing
  reads=$((reads + 1))
  [ "$s" = "$sa" ] || [ "$s" = "$sb" ] || bad=$((bad + 1))
done
wait $wa || fail "writer a: $(grep -v ": pasted$" "$T/wa.log")"
wait $wb || fail "writer b: $(grep -v ": pasted$" "$T/wb.log")"
[ "$bad" = 0 ] || fail "$bad of $reads reads were neither chain whole"
s="$(sha256sum < "$ZOV/$K.zadi")"
[ "$s" = "$sa" ] || [ "$s" = "$sb" ] || fail "the last sidecar is neither chain"
[ -z "$(find "$ZOV" -name '*tmp*' -o -name '.*brisca*')" ] || fail "temporary files left: $(ls -A "$ZOV")"
echo "ok ($reads reads)"
