#!/usr/bin/env bash
# brisca-cli export: sidecars found by content in the default folder, names in the
# order given, existing files, metadata and orientation, parallel = sequential, errors.
set -euo pipefail
CLI="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
size_of() { identify -format '%wx%h' "$1[0]" 2>/dev/null; }
DATA="$(cd "$(dirname "$0")/../data" && pwd)"

# A home without a configured documents folder: the sidecars are in ~/Documents/Brisca/ZOV.
export HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config"
ZOV="$HOME/Documents/Brisca/ZOV"
mkdir -p "$ZOV" "$T/in" "$T/copy"
convert -size 101x61 gradient:'#203040-#e0c0a0' -depth 8 "$T/in/a.png"
cp "$T/in/a.png" "$T/copy/renamed.png"
cp "$DATA/twelve_slots.zadi" "$ZOV/$("$CLI" key "$T/in/a.png" | cut -d' ' -f1).zadi"

# The export is the render of the photo with its sidecar; a renamed copy finds it too.
"$CLI" render "$T/in/a.png" "$T/rendered.png" --chain "$DATA/twelve_slots.zadi"
"$CLI" export --out "$T/out" --format .PNG "$T/in/a.png" "$T/copy/renamed.png" > "$T/log"
cmp -s "$T/out/a.png" "$T/rendered.png" || fail "export differs from render with the sidecar"
cmp -s "$T/out/renamed.png" "$T/rendered.png" || fail "the renamed copy lost its sidecar"
"$CLI" export --sidecars "$T/none" --out "$T/plain" --format png "$T/in/a.png" > /dev/null
[ "$(compare -metric AE "$T/in/a.png" "$T/plain/a.png" null: 2>&1)" = 0 ] || fail "without sidecars the pixels changed"
printf '%s\n' "$T/in/a.png: written $T/out/a.png" "$T/copy/renamed.png: written $T/out/renamed.png" \
  "2 written, 0 skipped, 0 failed" | diff - "$T/log" || fail "report lines"

# Two photos with one output name: keep-both names them in the order given.
cp "$T/in/a.png" "$T/in/a.tif"
"$CLI" export --out "$T/kb" --keep-both "$T/in/a.tif" "$T/in/a.png" --size 40x90 > "$T/log"
grep -qx "$T/in/a.tif: written $T/kb/a.jpg" "$T/log" || fail "first keeps the name: $(cat "$T/log")"
grep -qx "$T/in/a.png: written $T/kb/a New.jpg" "$T/log" || fail "second gets New"
[ "$(size_of "$T/kb/a New.jpg")" = 40x90 ] || fail "--size"

# --fit: each photo within the box with its own proportions (render does the same).
mkdir -p "$T/shapes"
convert -size 1067x1600 gradient:'#203040-#e0c0a0' -depth 8 "$T/shapes/portrait.png"
convert -size 1600x1067 gradient:'#203040-#e0c0a0' -depth 8 "$T/shapes/landscape.png"
"$CLI" export --sidecars "$T/none" --out "$T/fit" --format png --fit 800x534 "$T/shapes/portrait.png" "$T/shapes/landscape.png" > /dev/null
[ "$(size_of "$T/fit/portrait.png")" = 356x534 ] || fail "--fit portrait gives $(size_of "$T/fit/portrait.png")"
[ "$(size_of "$T/fit/landscape.png")" = 800x534 ] || fail "--fit landscape gives $(size_of "$T/fit/landscape.png")"
"$CLI" render "$T/shapes/portrait.png" "$T/fit/rendered.png" --fit 800x534
[ "$(size_of "$T/fit/rendered.png")" = 356x534 ] || fail "render --fit gives $(size_of "$T/fit/rendered.png")"

# Existing outputs: skipped without a terminal, written over or left alone on request.
before="$(sha256sum < "$T/kb/a.jpg")"
"$CLI" export --out "$T/kb" "$T/in/a.png" < /dev/null > "$T/log"
grep -qx "$T/in/a.png: skipped ($T/kb/a.jpg exists)" "$T/log" || fail "no terminal must skip"
"$CLI" export --out "$T/kb" --skip-existing "$T/in/a.png" > /dev/null
[ "$(sha256sum < "$T/kb/a.jpg")" = "$before" ] || fail "--skip-existing wrote"
"$CLI" export --out "$T/kb" --overwrite "$T/in/a.png" > /dev/null
[ "$(sha256sum < "$T/kb/a.jpg")" != "$before" ] || fail "--overwrite did not write"
# On a terminal the question is asked; an unknown answer asks again, N is No to All.
if command -v script > /dev/null; then
  printf 'x\nN\n' | script -qec "'$CLI' export --out '$T/kb' '$T/in/a.png' '$T/in/a.tif'" /dev/null > "$T/tty"
  [ "$(grep -o 'already exists. Rewrite?' "$T/tty" | wc -l)" = 2 ] || fail "questions: $(cat "$T/tty")"
  grep -q '0 written, 2 skipped, 0 failed' "$T/tty" || fail "No to All"
fi

# Upright pixels, EXIF orientation 1, the photo's own metadata, the output options.
"$CLI" params "$T/formatparams.dt" JPEG_Quality=40
"$CLI" export --out "$T/exif" --format-params "$T/formatparams.dt" "$DATA/exif_iptc.jpg" > /dev/null
[ "$(size_of "$T/exif/exif_iptc.jpg")" = 48x64 ] || fail "not turned upright"
[ "$(exiftool -s3 -n -Orientation "$T/exif/exif_iptc.jpg")" = 1 ] || fail "orientation"
[ "$(exiftool -s3 -Keywords "$T/exif/exif_iptc.jpg")" = "$(exiftool -s3 -Keywords "$DATA/exif_iptc.jpg")" ] || fail "IPTC lost"
[ "$(identify -format '%Q' "$T/exif/exif_iptc.jpg")" = 40 ] || fail "format parameters not used"

# AVIF, HEIC and JPEG XL: written under their extensions, upright, with the photo's
# EXIF; their options come from the format parameters file (lossless: the same pixels).
tab=$'\t'
"$CLI" params "$T/lossless.dt" AVIF_Lossless=1 AVIF_Speed=9 HEIC_Lossless=1 HEIC_Speed=9 JXL_Lossless=1
for ext in avif heic jxl; do
  "$CLI" export --out "$T/modern" --format ".$ext" "$DATA/exif_iptc.jpg" > /dev/null
  "$CLI" info "$T/modern/exif_iptc.$ext" | grep -qx "General${tab}Current Size:${tab}48 x 64 pixels" || fail ".$ext size"
  [ "$(exiftool -s3 -Make "$T/modern/exif_iptc.$ext")" = Brisca ] || fail ".$ext lost the EXIF"
  [ "$(exiftool -s3 -n -Orientation "$T/modern/exif_iptc.$ext")" = 1 ] || fail ".$ext orientation"
  "$CLI" export --sidecars "$T/none" --out "$T/lossless" --format ".$ext" --format-params "$T/lossless.dt" \
    "$T/in/a.png" > /dev/null
  "$CLI" render "$T/lossless/a.$ext" "$T/lossless/back_$ext.png"
  [ "$(compare -metric AE "$T/in/a.png" "$T/lossless/back_$ext.png" null: 2>&1)" = 0 ] || fail ".$ext not lossless"
done

# One photo at a time or several at once: the same files.
for i in 1 2 3 4 5; do
  convert -size $((90 + i * 13))x$((50 + i * 7)) gradient:"#1${i}3050-#f0${i}0a0" -depth 8 "$T/in/p$i.png"
  [ $((i % 2)) = 1 ] && cp "$DATA/twelve_slots.zadi" "$ZOV/$("$CLI" key "$T/in/p$i.png" | cut -d' ' -f1).zadi"
done
"$CLI" export --out "$T/seq" --jobs 1 --percent 60x60 --format .png "$T"/in/p*.png > /dev/null
"$CLI" export --out "$T/par" --jobs 3 --percent 60x60 --format .png "$T"/in/p*.png > /dev/null
for i in 1 2 3 4 5; do cmp -s "$T/seq/p$i.png" "$T/par/p$i.png" || fail "p$i differs between one and three jobs"; done

# A photo that cannot be read fails, the others are written, the exit status is 1.
set +e
"$CLI" export --out "$T/f" "$T/in/missing.png" "$T/in/p1.png" > "$T/log" 2>&1; rc=$?
[ $rc = 1 ] || fail "exit $rc with a failed photo"
grep -qx "$T/in/missing.png: failed: This image could not be loaded. The file does not exist." "$T/log" || fail "failure line"
grep -qx "1 written, 0 skipped, 1 failed" "$T/log" || fail "summary"
# A photo that fails leaves its name to the next one, with one job or several.
mkdir -p "$T/fn"
echo "not a JPEG" > "$T/fn/a.jpg"
cp "$T/in/a.png" "$T/fn/a.tif"
for jobs in 1 3; do
  for kb in "" --keep-both; do
    "$CLI" export --out "$T/fn/out$jobs$kb" --jobs $jobs $kb "$T/fn/a.jpg" "$T/fn/a.tif" > "$T/log" 2>&1
    grep -qx "$T/fn/a.tif: written $T/fn/out$jobs$kb/a.jpg" "$T/log" || fail "a.tif lost its name: $(cat "$T/log")"
    [ "$(ls "$T/fn/out$jobs$kb")" = a.jpg ] || fail "files: $(ls "$T/fn/out$jobs$kb")"
  done
done
# Usage errors exit 2.
for bad in "--out $T/u" "$T/in/a.png" "--out $T/u --overwrite --skip-existing $T/in/a.png" \
           "--out $T/u --format .xyz $T/in/a.png" "--out $T/u --size 0x5 $T/in/a.png" \
           "--out $T/u --size 5x5 --percent 5x5 $T/in/a.png" "--out $T/u --jobs 0 $T/in/a.png"; do
  # shellcheck disable=SC2086
  "$CLI" export $bad > /dev/null 2>&1; [ $? = 2 ] || fail "not a usage error: $bad"
done
set -e
echo ok
