#!/usr/bin/env bash
# Two programs changing the same photos' sidecars at once lose nothing: two pastes of
# different adjustments onto the same photos, run side by side, leave every sidecar
# holding both. ROUNDS (default 200) sets how many times they meet.
set -uo pipefail
CLI="$1"
ROUNDS="${ROUNDS:-200}"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
DATA="$(cd "$(dirname "$0")/../data" && pwd)"
export HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config"
ZOV="$T/zov"; mkdir -p "$ZOV" "$T/ref"
key() { "$CLI" key "$1" | cut -d' ' -f1; }

printf 'source photo' > "$T/from.jpg"
cp "$DATA/twelve_slots.zadi" "$ZOV/$(key "$T/from.jpg").zadi"
targets=()
for i in $(seq 1 10); do printf 'photo %s' "$i" > "$T/p$i.jpg"; targets+=("$T/p$i.jpg"); done
keys=(); for f in "${targets[@]}"; do keys+=("$(key "$f")"); done

# The sidecar both pastes give, one after the other (the same in either order).
cp "$ZOV/$(key "$T/from.jpg").zadi" "$T/ref/$(key "$T/from.jpg").zadi"
"$CLI" paste-adjustments --sidecars "$T/ref" --slots light "$T/from.jpg" "$T/p1.jpg" > /dev/null || fail "reference light"
"$CLI" paste-adjustments --sidecars "$T/ref" --slots crop "$T/from.jpg" "$T/p1.jpg" > /dev/null || fail "reference crop"
want="$(sha256sum < "$T/ref/${keys[0]}.zadi")"

lost=0
for round in $(seq 1 "$ROUNDS"); do
  for k in "${keys[@]}"; do rm -f "$ZOV/$k.zadi"; done
  "$CLI" paste-adjustments --sidecars "$ZOV" --slots light "$T/from.jpg" "${targets[@]}" > "$T/light.log" 2>&1 &
  a=$!
  "$CLI" paste-adjustments --sidecars "$ZOV" --slots crop "$T/from.jpg" "${targets[@]}" > "$T/crop.log" 2>&1 &
  b=$!
  wait $a || fail "round $round: the light paste failed: $(cat "$T/light.log")"
  wait $b || fail "round $round: the crop paste failed: $(cat "$T/crop.log")"
  for k in "${keys[@]}"; do
    [ "$(sha256sum < "$ZOV/$k.zadi")" = "$want" ] || lost=$((lost + 1))
  done
done
[ "$lost" = 0 ] || fail "$lost of $((ROUNDS * 10)) sidecars lost one of the two pastes"
[ -z "$(find "$ZOV" -name '*tmp*' -o -name '.*brisca*')" ] || fail "temporary files left: $(ls -A "$ZOV")"
echo ok
