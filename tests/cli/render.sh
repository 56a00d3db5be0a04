#!/usr/bin/env bash
# brisca-cli render: every output format, size changes, the empty chain, bad sidecars.
set -euo pipefail
CLI="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
size_of() { identify -format '%wx%h' "$1[0]" 2>/dev/null; }

convert -size 101x61 gradient:'#203040-#e0c0a0' -depth 8 "$T/in.png"

# Every output format, read back by an independent tool with the right size.
for ext in jpg png bmp tif gif tga psd ico jp2 j2k pcx ppm pgm; do
  "$CLI" render "$T/in.png" "$T/out.$ext" || fail "render to .$ext"
  [ "$(size_of "$T/out.$ext")" = 101x61 ] || fail ".$ext reads back as $(size_of "$T/out.$ext")"
done
# AVIF, HEIC and JPEG XL, decoded by their own libraries' tools.
for ext in avif heic jxl; do
  "$CLI" render "$T/in.png" "$T/out.$ext" || fail "render to .$ext"
  if [ $ext = jxl ]; then djxl "$T/out.$ext" "$T/back_$ext.png" > /dev/null 2>&1
  else heif-convert "$T/out.$ext" "$T/back_$ext.png" > /dev/null 2>&1; fi || fail ".$ext cannot be decoded by its own tool"
  [ "$(size_of "$T/back_$ext.png")" = 101x61 ] || fail ".$ext decodes as $(size_of "$T/back_$ext.png")"
done
"$CLI" render "$T/in.png" "$T/out.pdf"
pdfinfo "$T/out.pdf" > "$T/pdfinfo"
grep -q '^Pages: *1' "$T/pdfinfo" || fail "pdf"
pdfimages -list "$T/out.pdf" > "$T/pdfimages"
grep -Eq '^ *1 +0 +image +101 +61 ' "$T/pdfimages" || fail "pdf image size"
"$CLI" render "$T/in.png" "$T/out.dicom"
dcmdump "$T/out.dicom" > "$T/dcmdump"
grep -q '(0028,0010) US 61 ' "$T/dcmdump" || fail "dicom rows"
grep -q '(0028,0011) US 101 ' "$T/dcmdump" || fail "dicom columns"
"$CLI" render "$T/in.png" "$T/out.hdp"
JxrDecApp -i "$T/out.hdp" -o "$T/hdp.bmp" >/dev/null
[ "$(size_of "$T/hdp.bmp")" = 101x61 ] || fail "hdp"

# Lossless outputs keep the pixels exactly.
for ext in png tif bmp ppm; do
  [ "$(compare -metric AE "$T/in.png" "$T/out.$ext" null: 2>&1)" = 0 ] || fail ".$ext is not exact"
done

# Size changes: pixels exactly, percent rounded with halves to even (50.5 -> 50, 30.5 -> 30).
printf '\x07\x00\x00\x00IECHAIN\x24\x2c\x00\x00\x00\x00\x00\x00\x2a\x00\x00\x00' > "$T/empty.zadi"
"$CLI" render "$T/in.png" "$T/sized.png" --chain "$T/empty.zadi" --size 40x90
[ "$(size_of "$T/sized.png")" = 40x90 ] || fail "--size"
"$CLI" render "$T/in.png" "$T/pct.png" --percent 50x50
[ "$(size_of "$T/pct.png")" = 50x30 ] || fail "--percent gives $(size_of "$T/pct.png")"
"$CLI" render "$T/in.png" "$T/same.png" --chain "$T/empty.zadi" --percent 100x100
[ "$(compare -metric AE "$T/in.png" "$T/same.png" null: 2>&1)" = 0 ] || fail "100% changed pixels"

# A sidecar with a wrong magic names the problem; usage errors exit 2.
cp "$T/in.png" "$T/bad.nder"
if "$CLI" render "$T/in.png" "$T/x.png" --raw-params "$T/bad.nder" 2>"$T/err"; then fail "bad sidecar accepted"; fi
grep -q 'Invalid TIOParams stream' "$T/err" || fail "message: $(cat "$T/err")"
if "$CLI" render "$T/in.png" "$T/x.png" --format-params "$T/bad.nder" 2>/dev/null; then fail "bad format params"; fi
set +e
"$CLI" render "$T/in.png" 2>/dev/null; [ $? = 2 ] || fail "missing output not a usage error"
"$CLI" render "$T/in.png" "$T/x.png" --size 0x5 2>/dev/null; [ $? = 2 ] || fail "bad size not a usage error"
"$CLI" render "$T/missing.png" "$T/x.png" 2>"$T/err"; [ $? = 1 ] || fail "missing input"
grep -q 'This image could not be loaded.' "$T/err" || fail "load message"
"$CLI" render "$T/in.png" "$T/x.xyz" 2>/dev/null; [ $? = 1 ] || fail "unknown format"
set -e
echo ok
