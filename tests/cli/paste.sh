#!/usr/bin/env bash
# brisca-cli paste-adjustments: chosen slots travel by photo key, others stay, a photo
# whose sidecar cannot be written is reported while the others are written.
set -euo pipefail
CLI="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
DATA="$(cd "$(dirname "$0")/../data" && pwd)"
key() { "$CLI" key "$1" | cut -d' ' -f1; }

export HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config"
ZOV="$HOME/Documents/Brisca/ZOV"
mkdir -p "$ZOV"
for n in from a b bad; do printf 'photo %s' "$n" > "$T/$n.jpg"; done
cp "$DATA/twelve_slots.zadi" "$ZOV/$(key "$T/from.jpg").zadi"
mkdir -p "$ZOV/$(key "$T/bad.jpg").zadi/blocked"   # cannot be replaced by a file

status=0
"$CLI" paste-adjustments --slots light,crop "$T/from.jpg" "$T/a.jpg" "$T/bad.jpg" "$T/b.jpg" > "$T/log" || status=$?
[ "$status" = 1 ] || fail "a failed photo must give exit 1, got $status"
grep -qx "$T/a.jpg: pasted" "$T/log" || fail "a not pasted: $(cat "$T/log")"
grep -qx "$T/b.jpg: pasted" "$T/log" || fail "b after the failure not pasted"
grep -q "^$T/bad.jpg: failed: .*bad.jpg" "$T/log" || fail "failure does not name the photo"
grep -qx "2 pasted, 1 failed" "$T/log" || fail "summary"

# Slots 2 (light) and 11 (crop) equal the source's; the others are off in a fresh photo.
"$CLI" chain-info "$ZOV/$(key "$T/from.jpg").zadi" | awk -F'\t' '$1==2||$1==11' > "$T/want"
"$CLI" chain-info "$ZOV/$(key "$T/a.jpg").zadi" | awk -F'\t' '$1==2||$1==11' | diff "$T/want" - \
  || fail "pasted slots differ from the source's"

# A documents folder configured in user-dirs.dirs holds the sidecars, as in the desktop program.
mkdir -p "$XDG_CONFIG_HOME" "$HOME/Papers/Brisca/ZOV"
echo 'XDG_DOCUMENTS_DIR="$HOME/Papers"' > "$XDG_CONFIG_HOME/user-dirs.dirs"
printf 'photo c' > "$T/c.jpg"
cp "$DATA/twelve_slots.zadi" "$HOME/Papers/Brisca/ZOV/$(key "$T/from.jpg").zadi"
"$CLI" paste-adjustments "$T/from.jpg" "$T/c.jpg" > /dev/null || fail "paste with user-dirs.dirs"
[ -f "$HOME/Papers/Brisca/ZOV/$(key "$T/c.jpg").zadi" ] || fail "the sidecar is not in the configured documents folder"
[ ! -e "$ZOV/$(key "$T/c.jpg").zadi" ] || fail "the sidecar went to ~/Documents"

# Usage errors exit 2.
for args in "$T/from.jpg" "--slots exposure $T/from.jpg $T/a.jpg"; do
  status=0; "$CLI" paste-adjustments $args 2> /dev/null || status=$?
  [ "$status" = 2 ] || fail "usage error for '$args' gave $status"
done
echo ok
