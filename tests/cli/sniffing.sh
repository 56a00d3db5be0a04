#!/usr/bin/env bash
# A file is known by its first bytes: a large file of nothing Brisca reads is refused
# from them, in little memory and at once, whatever its name; an SVG named .jpg is
# refused and never reads the files it names.
set -uo pipefail
CLI="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
refused='This image could not be loaded. It is not an image format Brisca reads.'

# 256 MB of zeros (a sparse file: no disk is used); peak memory in KB from GNU time.
# The program's own footprint (libraries, and a sanitizer's shadow memory in those
# builds) is measured on a small photo; refusing the large file may add 32 MB to it.
convert -size 16x16 xc:gray "$T/small.png"
/usr/bin/time -o "$T/peak" -f %M "$CLI" info "$T/small.png" > /dev/null 2>&1 || fail "info of a small photo"
limit=$(( $(tail -1 "$T/peak") + 32768 ))
for name in zeros.CR2 zeros.jpg zeros.tga; do
  truncate -s 256M "$T/$name"
  for cmd in info render; do
    if [ $cmd = render ]; then args=(render "$T/$name" "$T/out.png"); else args=(info "$T/$name"); fi
    /usr/bin/time -o "$T/peak" -f %M timeout -s KILL 60 "$CLI" "${args[@]}" 2> "$T/err" > /dev/null; rc=$?
    [ $rc = 1 ] || fail "$cmd $name: exit $rc"
    [ "$(cat "$T/err")" = "brisca-cli $cmd: $refused" ] || fail "$cmd $name: $(cat "$T/err")"
    peak="$(tail -1 "$T/peak")"
    [ "$peak" -lt "$limit" ] || fail "$cmd $name: $peak KB at the peak (at most $limit KB)"
  done
done

# An SVG named as a photo, pulling in another local image: refused, nothing written.
convert -size 16x16 xc:red "$T/secret.png"
printf '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="16" height="16"><image width="16" height="16" xlink:href="%s"/></svg>\n' \
  "$T/secret.png" > "$T/holiday.jpg"
"$CLI" export --sidecars "$T/none" --out "$T/out" --format .png "$T/holiday.jpg" > "$T/log" 2>&1; rc=$?
[ $rc = 1 ] || fail "export of the SVG: exit $rc"
grep -qxF "$T/holiday.jpg: failed: $refused" "$T/log" || fail "export of the SVG: $(cat "$T/log")"
[ ! -e "$T/out/holiday.png" ] || fail "the SVG was exported"
echo ok
