#!/usr/bin/env bash
# Colour profiles on the command line: render and export keep the photo's profile or,
# with --colour srgb, convert to sRGB and write its profile; info names the profile.
set -euo pipefail
CLI="$1"
DATA="$(cd "$(dirname "$0")/../data" && pwd)"
CR2=/usr/share/doc/rawtran/IMG_5952.CR2
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
tab=$'\t'
profile() { "$CLI" info "$1" | sed -n "s/^General${tab}Color Profile:${tab}//p"; }
pixels() { identify -format '%#' "$1"; }

# An untagged photo: kept untagged by default, tagged sRGB with its pixels as they were.
"$CLI" render "$DATA/exif_iptc.jpg" "$T/plain.png"
"$CLI" render "$DATA/exif_iptc.jpg" "$T/plain_srgb.png" --colour srgb
[ -z "$(profile "$T/plain.png")" ] || fail "untagged photo written with a profile"
[ "$(profile "$T/plain_srgb.png")" = "sRGB IEC61966-2.1" ] || fail "no sRGB profile written"
[ "$(pixels "$T/plain.png")" = "$(pixels "$T/plain_srgb.png")" ] || fail "untagged pixels converted"

# A JPEG whose EXIF alone says Adobe RGB (uncalibrated, interoperability index R03) is
# Adobe RGB; the index of the sRGB option (R98) is not.
for index in R03 R98; do
  cp "$DATA/exif_iptc.jpg" "$T/exif_$index.jpg"
  exiftool -q -q -overwrite_original -ColorSpace=65535 -InteropIndex=$index "$T/exif_$index.jpg"
done
[ "$(profile "$T/exif_R03.jpg")" = "Adobe RGB (1998)" ] || fail "EXIF Adobe RGB not taken"
[ -z "$(profile "$T/exif_R98.jpg")" ] || fail "R98 taken as a profile"
"$CLI" render "$T/exif_R03.jpg" "$T/exif_R03.png"
[ "$(profile "$T/exif_R03.png")" = "Adobe RGB (1998)" ] || fail "EXIF Adobe RGB not written as a profile"

# The format parameters file's colour profile choice converts as --colour srgb does,
# in render (a JPEG too, which is otherwise recoded as it is) and export; --colour
# keep overrides it.
"$CLI" params "$T/srgb.dt" Output_Profile=1
"$CLI" render "$T/exif_R03.png" "$T/by_flag.png" --colour srgb
"$CLI" render "$T/exif_R03.png" "$T/by_file.png" --format-params "$T/srgb.dt"
[ "$(profile "$T/by_file.png")" = "sRGB IEC61966-2.1" ] || fail "render: the file's sRGB choice not applied"
[ "$(pixels "$T/by_file.png")" = "$(pixels "$T/by_flag.png")" ] || fail "render: the file's choice differs from --colour srgb"
"$CLI" render "$T/exif_R03.jpg" "$T/by_file.jpg" --format-params "$T/srgb.dt"
[ "$(profile "$T/by_file.jpg")" = "sRGB IEC61966-2.1" ] || fail "render JPEG to JPEG: the file's choice not applied"
"$CLI" render "$T/exif_R03.png" "$T/kept.png" --format-params "$T/srgb.dt" --colour keep
[ "$(profile "$T/kept.png")" = "Adobe RGB (1998)" ] || fail "render: --colour keep does not override the file"
"$CLI" export --out "$T/by_file" --format .png --format-params "$T/srgb.dt" "$T/exif_R03.png" > /dev/null
[ "$(pixels "$T/by_file/exif_R03.png")" = "$(pixels "$T/by_flag.png")" ] || fail "export: the file's choice differs"
"$CLI" export --out "$T/kept_out" --format .png --format-params "$T/srgb.dt" --colour keep "$T/exif_R03.png" > /dev/null
[ "$(profile "$T/kept_out/exif_R03.png")" = "Adobe RGB (1998)" ] || fail "export: --colour keep does not override the file"

set +e
"$CLI" export --out "$T/plan" --colour keep --format-params "$T/srgb.dt" --plan "$T/p" "$DATA/exif_iptc.jpg" 2>/dev/null
[ $? = 2 ] || fail "--colour keep planned over a file that converts"
"$CLI" render "$DATA/exif_iptc.jpg" "$T/x.png" --colour lab 2>/dev/null; [ $? = 2 ] || fail "unknown --colour accepted"
"$CLI" export --out "$T/plan" --colour srgb --plan "$T/p" "$DATA/exif_iptc.jpg" 2>/dev/null; [ $? = 2 ] ||
  fail "--colour srgb planned"
set -e

if [ -f "$CR2" ]; then
  # A RAW photo developed into Adobe RGB carries that profile; converted, sRGB's.
  "$CLI" params "$T/adobe.nder" RAW_HalfSize=1 RAW_OutputColorSpace=2
  "$CLI" render "$CR2" "$T/adobe.png" --raw-params "$T/adobe.nder" --size 300x200
  case "$(profile "$T/adobe.png")" in "Adobe RGB (1998) primaries"*) ;; *) fail "RAW not tagged Adobe RGB" ;; esac
  "$CLI" render "$T/adobe.png" "$T/kept.jpg"
  case "$(profile "$T/kept.jpg")" in "Adobe RGB (1998) primaries"*) ;; *) fail "profile not kept in JPEG" ;; esac
  # Profiles of files other writers made: WebP's ICCP chunk, Photoshop's resource.
  for ext in webp psd; do
    convert "$T/adobe.png" "$T/other.$ext"
    case "$(profile "$T/other.$ext")" in "Adobe RGB (1998) primaries"*) ;; *) fail "profile of .$ext not read" ;; esac
  done
  "$CLI" render "$T/adobe.png" "$T/srgb.png" --colour srgb
  [ "$(profile "$T/srgb.png")" = "sRGB IEC61966-2.1" ] || fail "render --colour srgb"
  [ "$(pixels "$T/adobe.png")" != "$(pixels "$T/srgb.png")" ] || fail "Adobe RGB pixels not converted"
  "$CLI" export --out "$T/out" --format .png --colour srgb "$T/adobe.png" > /dev/null
  [ "$(pixels "$T/out/adobe.png")" = "$(pixels "$T/srgb.png")" ] || fail "export --colour srgb differs from render"
  [ "$(profile "$T/out/adobe.png")" = "sRGB IEC61966-2.1" ] || fail "export --colour srgb profile"
fi
echo ok
