#!/usr/bin/env bash
# brisca-cli: key, chain-info, chain-roundtrip and the exit statuses.
set -euo pipefail
CLI="$1"
DATA="$(cd "$(dirname "$0")/../data" && pwd)"
T="$(mktemp -d)"; trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

printf abc > "$T/a b.jpg"
out="$("$CLI" key "$T/a b.jpg")"
[ "$out" = "900150983CD24FB0D6963F7D28E17F72  $T/a b.jpg" ] || fail "key: $out"
set +e; "$CLI" key "$T/missing.jpg" 2>/dev/null; st=$?; set -e
[ $st -eq 1 ] || fail "key of a missing file exits $st"

info="$("$CLI" chain-info "$DATA/twelve_slots.zadi")"
[ "$(echo "$info" | wc -l)" -eq 12 ] || fail "chain-info lines"
echo "$info" | grep -qP '^2\t[0-9]+\t1/1/0/0/0/0/20/1.2$' || fail "chain-info slot 2: $info"
echo "$info" | grep -qP '^11\t[0-9]+\t17/1/10/0/5/0/\$00FFFFFF$' || fail "chain-info slot 11"

"$CLI" chain-roundtrip "$DATA/twelve_slots.zadi" "$T/out.zadi"
cmp "$DATA/twelve_slots.zadi" "$T/out.zadi" || fail "roundtrip is not byte-identical"

head -c 100 "$DATA/twelve_slots.zadi" > "$T/cut.zadi"
set +e; err="$("$CLI" chain-info "$T/cut.zadi" 2>&1 >/dev/null)"; st=$?; set -e
[ $st -eq 1 ] || fail "damaged chain exits $st"
[[ "$err" == *"File stream is corrupt"* ]] || fail "damaged chain message: $err"

set +e; "$CLI" chain-info 2>/dev/null; st=$?; "$CLI" frobnicate 2>/dev/null; st2=$?; set -e
[ $st -eq 2 ] && [ $st2 -eq 2 ] || fail "usage errors exit $st / $st2"
"$CLI" --help | grep -q chain-roundtrip || fail "help"
"$CLI" key --help | grep -q md5sum || fail "command help"
echo "cli foundation: ok"
