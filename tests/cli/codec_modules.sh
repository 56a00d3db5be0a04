#!/usr/bin/env bash
# ImageMagick, DCMTK, libjxl and libheif are in modules the program opens only when a
# file needs them: brisca-cli links none, a run that reads and writes JPEG, PNG, TIFF,
# WebP, GIF or JPEG 2000 loads none (the dynamic loader's own log says which files it
# opened), a BMP run loads ImageMagick's, a DICOM run DCMTK's, a JPEG XL run libjxl's
# and a HEIC or AVIF run libheif's, whether it reads or writes them. A program that
# cannot find them still handles every other format, and says why a BMP fails;
# installed, the modules are found beside the programs (bin/ to lib/brisca).
set -uo pipefail
CLI="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# The files the loader opened during a run of brisca-cli with these arguments.
opened() { LD_DEBUG=files LD_DEBUG_OUTPUT="$T/ld" "$@" > /dev/null 2>&1; cat "$T"/ld.* | grep -o 'file=[^ ]*' | sort -u; rm -f "$T"/ld.*; }

modules='magick|dcm|jxl|hwy|heif|de265|x265|dav1d|aom'
! ldd "$CLI" | grep -Eqi "$modules" || fail "brisca-cli links: $(ldd "$CLI" | grep -Ei "$modules")"

convert -size 64x48 gradient:'#203040-#e0c0a0' -depth 8 "$T/in.png"
convert "$T/in.png" -quality 90 "$T/in.jpg"
convert "$T/in.png" "$T/in.webp"
convert "$T/in.png" "$T/in.bmp"
"$CLI" render "$T/in.png" "$T/in.gif" && "$CLI" render "$T/in.png" "$T/in.jp2" || fail "writing the inputs"

for run in "in.jpg out.jpg" "in.jpg out.png" "in.jpg out.tif" "in.jpg out.gif" "in.jpg out.jp2" "in.jpg out.j2k" \
           "in.webp out.png" "in.gif out.png" "in.jp2 out.jpg"; do
  set -- $run
  files="$(opened "$CLI" render "$T/$1" "$T/$2")"
  [ -s "$T/$2" ] || fail "render $run wrote nothing"
  ! grep -Eqi "$modules" <<< "$files" || fail "render $run loaded: $(grep -Ei "$modules" <<< "$files" | tr '\n' ' ')"
  rm -f "$T/$2"
done
for run in "in.bmp out.png" "in.jpg out.bmp"; do
  set -- $run
  files="$(opened "$CLI" render "$T/$1" "$T/$2")"
  [ -s "$T/$2" ] || fail "render $run wrote nothing"
  grep -q 'libbrisca-magick\.so' <<< "$files" && grep -q 'libMagickCore' <<< "$files" ||
    fail "render $run did not load the module: $files"
  ! grep -q 'dcm' <<< "$files" || fail "render $run loaded DCMTK"
done
files="$(opened "$CLI" render "$T/in.jpg" "$T/out.dcm")"
[ -s "$T/out.dcm" ] || fail "render to DICOM wrote nothing"
grep -q 'libbrisca-dicom\.so' <<< "$files" && grep -q 'libdcmdata' <<< "$files" && ! grep -qi magick <<< "$files" ||
  fail "render to DICOM: $files"
cjxl -q 90 "$T/in.png" "$T/in.jxl" > /dev/null 2>&1 || fail "cjxl"
files="$(opened "$CLI" render "$T/in.jxl" "$T/jxl.png")"
[ -s "$T/jxl.png" ] || fail "render from JPEG XL wrote nothing"
grep -q 'libbrisca-jxl\.so' <<< "$files" && grep -q 'libjxl' <<< "$files" && ! grep -Eqi 'magick|dcm' <<< "$files" ||
  fail "render from JPEG XL: $files"
heif-enc -q 90 -o "$T/in.heic" "$T/in.png" > /dev/null 2>&1 || fail "heif-enc"
files="$(opened "$CLI" render "$T/in.heic" "$T/heic.png")"
[ -s "$T/heic.png" ] || fail "render from HEIC wrote nothing"
grep -q 'libbrisca-heif\.so' <<< "$files" && grep -q 'libheif' <<< "$files" && ! grep -Eqi 'magick|dcm|jxl' <<< "$files" ||
  fail "render from HEIC: $files"
for run in "out.jxl jxl" "out.avif heif"; do
  set -- $run
  files="$(opened "$CLI" render "$T/in.jpg" "$T/$1")"
  [ -s "$T/$1" ] && grep -q "libbrisca-$2\.so" <<< "$files" && ! grep -Eqi 'magick|dcm' <<< "$files" || fail "render to $1: $files"
done

# A program with no module beside it (and outside the build tree).
mkdir -p "$T/bin" "$T/lib/brisca"
cp "$CLI" "$T/bin/brisca-cli"
"$T/bin/brisca-cli" render "$T/in.jpg" "$T/alone.png" || fail "JPEG to PNG without the module"
"$T/bin/brisca-cli" render "$T/in.gif" "$T/alone.jp2" || fail "GIF to JPEG 2000 without the module"
err="$("$T/bin/brisca-cli" render "$T/in.bmp" "$T/alone2.png" 2>&1)"; rc=$?
[ $rc = 1 ] || fail "BMP without the module: exit $rc"
[[ "$err" =~ ^"brisca-cli render: This image could not be loaded. The file cannot be read: Brisca handles BMP files through ImageMagick, whose module libbrisca-magick.so cannot be loaded ("[^\)]*"libbrisca-magick.so: cannot open shared object file: No such file or directory)."$ ]] ||
  fail "BMP without the module: $err"
err="$("$T/bin/brisca-cli" render "$T/in.jpg" "$T/alone.bmp" 2>&1)"; rc=$?
[ $rc = 1 ] || fail "writing BMP without the module: exit $rc"
[[ "$err" == *"Cannot write \"$T/alone.bmp\": Brisca handles BMP files through ImageMagick, whose module"* ]] ||
  fail "writing BMP without the module: $err"
[ ! -e "$T/alone.bmp" ] || fail "a BMP was written"
# With the module where an installed program has it.
cp "$(dirname "$(readlink -f "$CLI")")/../lib/brisca/libbrisca-magick.so" "$T/lib/brisca/" 2>/dev/null ||
  cp "$(find "$(dirname "$(readlink -f "$CLI")")/.." -name libbrisca-magick.so | head -1)" "$T/lib/brisca/" ||
  fail "no module in the build tree"
"$T/bin/brisca-cli" render "$T/in.bmp" "$T/alone2.png" || fail "BMP with the module beside the program"
echo ok
