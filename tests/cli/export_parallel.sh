#!/usr/bin/env bash
# The README's GNU parallel recipe, on this machine with three parts: the output
# folder is byte for byte that of a one-machine export of the same photos.
set -euo pipefail
CLI="$1"
parallel --version 2> /dev/null | grep -q 'GNU parallel' || {
  echo "skipped: GNU parallel is not installed (scripts/install-deps installs it)"; exit 77; }
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
DATA="$(cd "$(dirname "$0")/../data" && pwd)"
export HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config"
mkdir -p "$T/shoot" "$T/zov"
for i in $(seq 1 9); do
  convert -size $((50 + i * 11))x$((40 + i * 3)) gradient:"#2${i}3050-#e0${i}0a0" -depth 8 "$T/shoot/IMG_$i.png"
done
cp "$T/shoot/IMG_1.png" "$T/shoot/IMG_1.tif"; cp "$T/shoot/IMG_2.png" "$T/shoot/IMG_2.bmp"
cp "$DATA/twelve_slots.zadi" "$T/zov/$("$CLI" key "$T/shoot/IMG_3.png" | cut -d' ' -f1).zadi"
cd "$T"
"$CLI" export --out one --sidecars zov --keep-both --percent 80x80 shoot/* > /dev/null

# The recipe: plan once, then run the parts (here on this machine; with
# --sshlogin host1,host2,host3 --workdir . on machines that see the same folders).
"$CLI" export --plan shoot.plan --out export --sidecars zov --keep-both --percent 80x80 shoot/* > /dev/null
parallel --will-cite "$CLI" export --from-plan shoot.plan --part {}/3 ::: 0 1 2 > parts.log ||
  fail "a part failed: $(cat parts.log)"
[ "$(grep -c ' written, 0 skipped, 0 failed$' parts.log)" = 3 ] || fail "summaries: $(cat parts.log)"
diff -r one export || fail "the parts' folder differs from the one-machine export"
[ "$(ls export | wc -l)" = 11 ] || fail "files: $(ls export)"
echo ok
