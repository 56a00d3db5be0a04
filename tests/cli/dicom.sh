#!/usr/bin/env bash
# DICOM files made by DCMTK's own tools are read through DCMTK's pixel access:
# uncompressed RGB and MONOCHROME2 (explicit, implicit and big-endian), 16-bit
# monochrome, and JPEG-compressed with the header's rows and columns.
set -euo pipefail
CLI="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in img2dcm dcmconv dcmdjpeg dcmodify; do
  command -v $tool > /dev/null || { echo "skipped: no $tool"; exit 0; }
done
cd "$T"
convert -size 96x64 gradient:'#203040-#e0c0a0' -depth 8 rgb.png
convert rgb.png -colorspace gray gray.png
convert rgb.png -type TrueColor -compress none BMP3:rgb.bmp
convert rgb.png -quality 95 rgb.jpg
convert gray.png -quality 95 gray.jpg
img2dcm -i BMP rgb.bmp rgb-explicit.dcm
dcmconv +ti rgb-explicit.dcm rgb-implicit.dcm
dcmconv +tb rgb-explicit.dcm rgb-big.dcm
img2dcm gray.jpg gray-jpeg.dcm
dcmdjpeg gray-jpeg.dcm gray-explicit.dcm
dcmconv +ti gray-explicit.dcm gray-implicit.dcm
dcmconv +tb gray-explicit.dcm gray-big.dcm
img2dcm rgb.jpg rgb-jpeg.dcm

# same FILE REFERENCE FUZZ: the rendered DICOM equals the reference within FUZZ.
same() {
  "$CLI" render "$1" "$1.png" || fail "$1 not read"
  [ "$(identify -format '%wx%h' "$1.png")" = 96x64 ] || fail "$1 size $(identify -format '%wx%h' "$1.png")"
  local ae; ae="$(compare -metric AE -fuzz "$3" "$1.png" "$2" null: 2>&1)" || true
  [ "$ae" = 0 ] || fail "$1: $ae pixels differ from $2"
}
for f in rgb-explicit rgb-implicit rgb-big; do same $f.dcm rgb.png 0; done
for f in gray-explicit gray-implicit gray-big; do same $f.dcm gray.jpg 0; done
same rgb-jpeg.dcm rgb.jpg 2%
same gray-jpeg.dcm gray.jpg 2%

# 16-bit MONOCHROME2 (12 bits stored): stretched from the lowest value to the highest.
python3 -c "
import struct, sys
sys.stdout.buffer.write(b''.join(struct.pack('<H', x * 4095 // 95) for y in range(64) for x in range(96)))" > px16.raw
cp gray-explicit.dcm mono16.dcm
dcmodify -nb -m "(0028,0100)=16" -m "(0028,0101)=12" -m "(0028,0102)=11" -if "PixelData=px16.raw" mono16.dcm
"$CLI" render mono16.dcm mono16.png
[ "$(convert mono16.png -format '%[fx:round(255*p{0,0}.r)] %[fx:round(255*p{95,0}.r)]' info:)" = "0 255" ] ||
  fail "16-bit range: $(convert mono16.png -format '%[fx:round(255*p{0,0}.r)] %[fx:round(255*p{95,0}.r)]' info:)"

# A header whose rows and columns disagree with the JPEG data is refused, not reshaped.
cp rgb-jpeg.dcm wrong.dcm
dcmodify -nb -m "(0028,0010)=32" -m "(0028,0011)=48" wrong.dcm
set +e
err="$("$CLI" info wrong.dcm 2>&1 > /dev/null)"; rc=$?
set -e
[ $rc = 1 ] || fail "wrong size: exit $rc"
[[ "$err" == "brisca-cli info: This image could not be loaded. The file is damaged: DICOM: "* ]] || fail "wrong size: $err"
echo ok
