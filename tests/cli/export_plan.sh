#!/usr/bin/env bash
# brisca-cli export --plan / --from-plan: an export planned once and run in 1 to 4
# parts (at once, like machines) gives the files of a one-machine export, name for
# name and byte for byte; a part reports photos changed since planning and leaves
# outputs that appeared since planning alone.
set -euo pipefail
CLI="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
DATA="$(cd "$(dirname "$0")/../data" && pwd)"
export HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config"
img() { convert -size "$2" gradient:"$3" -depth 8 "$1"; }
key() { "$CLI" key "$1" | cut -d' ' -f1; }

# The photos: names that collide once the extension is .jpg, a name with a tab and a
# line break, a photo with adjustments, and files that cannot be read.
S="$T/src"; ZOV="$T/zov"
mkdir -p "$S" "$ZOV"
img "$S/a.png" 61x41 '#203040-#e0c0a0'; img "$S/a.tif" 43x67 '#802010-#10f0a0'
img "$S/a.bmp" 50x50 '#000000-#ffffff'; img "$S/b.png" 33x21 '#ff0000-#0000ff'
img "$S/c.png" 70x30 '#00ff00-#ff00ff'; img "$S/$(printf 'we\tird\nname').png" 20x20 '#123456-#654321'
img "$S/x.tif" 40x40 '#aa5500-#0055aa'
echo "not an image" > "$S/x.png"; : > "$S/e.png"
cp "$DATA/twelve_slots.zadi" "$ZOV/$(key "$S/b.png").zadi"
ALL=("$S/a.png" "$S/b.png" "$S/x.png" "$S/a.tif" "$S/missing.png" "$S/x.tif" "$S/e.png" "$S/a.bmp"
     "$S/c.png" "$S/$(printf 'we\tird\nname').png")

# scenario | options | files already in the output folder
SCENARIOS=(
  "keep-both|--keep-both --sidecars $ZOV|a.jpg c.jpg"
  "skip|--skip-existing --sidecars $ZOV|c.jpg"
  "overwrite|--overwrite --sidecars $ZOV --percent 50x50 --format png|c.png"
  "no-sidecars|--keep-both --sidecars $T/none --format tif|"
)
seed() {  # a fresh output folder holding the scenario's existing files
  rm -rf "$T/out"; mkdir -p "$T/out"
  for f in $1; do echo "there before" > "$T/out/$f"; done
}
summary() { grep -hE '^[0-9]+ written, [0-9]+ skipped, [0-9]+ failed$' "$@" |
  awk '{w += $1; s += $3; f += $5} END {print w, s, f}'; }

for row in "${SCENARIOS[@]}"; do
  IFS='|' read -r name opts existing <<< "$row"
  # shellcheck disable=SC2086
  seed "$existing"; "$CLI" export --plan "$T/$name.plan" --out "$T/out" $opts -- "${ALL[@]}" > "$T/plan.log"
  grep -q "^$S/x.png: failed: This image could not be loaded. It is not an image format" "$T/plan.log" ||
    fail "$name: x.png not listed as failed: $(cat "$T/plan.log")"
  if [ "$name" = no-sidecars ]; then ! grep -qE '^write.*[0-9A-F]{32}$' "$T/$name.plan" || fail "keys taken without sidecars"
  else grep -qE "^write.*$(key "$S/b.png")$" "$T/$name.plan" || fail "$name: b.png's key not in the plan"; fi
  # shellcheck disable=SC2086
  seed "$existing"; set +e; "$CLI" export --out "$T/out" $opts -- "${ALL[@]}" > "$T/one.log" 2>&1; one=$?; set -e
  rm -rf "$T/ref"; mv "$T/out" "$T/ref"
  [ "$name" != keep-both ] || [ -f "$T/ref/a New New New.jpg" ] || fail "keep-both collisions were not exercised"
  for n in 1 2 3 4; do
    seed "$existing"; pids=()
    for ((k = 0; k < n; k++)); do
      "$CLI" export --from-plan "$T/$name.plan" --part "$k/$n" --jobs 2 > "$T/part$k.log" 2>&1 & pids+=($!)
    done
    worst=0; for p in "${pids[@]}"; do wait "$p" || worst=$?; done
    diff -r "$T/ref" "$T/out" > /dev/null || fail "$name, $n parts: the files differ: $(ls "$T/ref") / $(ls "$T/out")"
    [ "$(summary "$T"/part*.log)" = "$(summary "$T/one.log")" ] || fail "$name, $n parts: summaries"
    [ "$worst" = "$one" ] || fail "$name, $n parts: exit $worst, one machine $one"
    rm -f "$T"/part*.log
  done
done

# Changed after planning: reported, not written with another photo's sidecar; an output
# that appeared since planning is left alone, or written over when planned with --overwrite.
img "$T/p1.png" 30x30 '#101010-#f0f0f0'; img "$T/p2.png" 31x30 '#101010-#f0f0f0'
cp "$DATA/twelve_slots.zadi" "$ZOV/$(key "$T/p1.png").zadi"
rm -rf "$T/out"
"$CLI" export --plan "$T/ch.plan" --out "$T/out" --sidecars "$ZOV" "$T/p1.png" "$T/p2.png" > /dev/null
"$CLI" export --plan "$T/ow.plan" --out "$T/out" --sidecars "$ZOV" --overwrite "$T/p2.png" > /dev/null
img "$T/p1.png" 30x30 '#f0f0f0-#101010'
mkdir -p "$T/out"; echo "appeared" > "$T/out/p2.jpg"
set +e; "$CLI" export --from-plan "$T/ch.plan" > "$T/log" 2>&1; rc=$?; set -e
[ $rc = 1 ] || fail "exit $rc with a changed photo"
grep -q "^$T/p1.png: failed: The file has changed since the export was planned" "$T/log" || fail "changed: $(cat "$T/log")"
grep -qx "$T/p2.png: skipped ($T/out/p2.jpg exists)" "$T/log" || fail "appeared: $(cat "$T/log")"
grep -qx "0 written, 1 skipped, 1 failed" "$T/log" || fail "summary: $(cat "$T/log")"
[ ! -e "$T/out/p1.jpg" ] && [ "$(cat "$T/out/p2.jpg")" = appeared ] || fail "a part wrote what it must not"
"$CLI" export --from-plan "$T/ow.plan" --part 0/1 > /dev/null
[ "$(cat "$T/out/p2.jpg")" != appeared ] || fail "--overwrite plan left the file that appeared"

# Usage errors exit 2; a damaged plan fails naming the line.
set +e
for bad in "--part 3/3" "--part 1" "--part -1/2" "--part 0/0" "--jobs 0" "--out $T/o"; do
  # shellcheck disable=SC2086
  "$CLI" export --from-plan "$T/ch.plan" $bad > /dev/null 2>&1; [ $? = 2 ] || fail "not a usage error: $bad"
done
head -c 200 "$T/ch.plan" > "$T/cut.plan"
"$CLI" export --from-plan "$T/cut.plan" > "$T/log" 2>&1; rc=$?
set -e
[ $rc = 1 ] && grep -q "The export plan \"$T/cut.plan\" cannot be read: line" "$T/log" || fail "cut plan: $rc $(cat "$T/log")"
echo ok
