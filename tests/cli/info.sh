#!/usr/bin/env bash
# brisca-cli info: the General, EXIF and IPTC rows of a photo made with exiftool, and
# an exported JPEG that keeps its metadata with orientation 1.
set -euo pipefail
CLI="$1"
DATA="$(cd "$(dirname "$0")/../data" && pwd)"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
has() { grep -qxF "$(printf '%s' "$2")" "$1" || fail "missing row: $2"; }
tab=$'\t'

"$CLI" info "$DATA/exif_iptc.jpg" > "$T/info"
has "$T/info" "General${tab}File Name:${tab}exif_iptc.jpg"
has "$T/info" "General${tab}Directory:${tab}$DATA"
has "$T/info" "General${tab}Original Size:${tab}64 x 48 pixels"
has "$T/info" "General${tab}Current Size:${tab}48 x 64 pixels"
has "$T/info" "General${tab}Estimated Quality:${tab}85%"
has "$T/info" "EXIF${tab}Make${tab}Brisca"
has "$T/info" "EXIF${tab}Orientation${tab}6"
has "$T/info" "EXIF${tab}Exposure Time${tab}1/250 sec"
has "$T/info" "EXIF${tab}F-Number${tab}2.8"
has "$T/info" "EXIF${tab}GPS Longitude${tab}2.00° 17.00' 40.20'' E"
has "$T/info" "IPTC${tab}Object Name${tab}Tower"
has "$T/info" "IPTC${tab}City${tab}Paris"
[ "$(grep -c "^EXIF${tab}" "$T/info")" = 61 ] || fail "EXIF row count"
[ "$(grep -c "^IPTC${tab}" "$T/info")" = 31 ] || fail "IPTC row count"
"$CLI" info "$DATA/exif_iptc.jpg" --raw-iptc > "$T/raw"
has "$T/raw" "IPTC${tab}(2, 5)${tab}Tower"

# Export keeps EXIF and IPTC, upright pixels, orientation 1.
"$CLI" render "$DATA/exif_iptc.jpg" "$T/out.jpg"
[ "$(exiftool -s3 -n -Orientation "$T/out.jpg")" = 1 ] || fail "orientation not 1"
[ "$(exiftool -s3 -Model "$T/out.jpg")" = "Test Cam" ] || fail "model lost"
[ "$(exiftool -s3 -ObjectName "$T/out.jpg")" = "Tower" ] || fail "IPTC lost"
[ "$(identify -format '%wx%h' "$T/out.jpg")" = 48x64 ] || fail "pixels not upright"
"$CLI" info "$T/out.jpg" > "$T/info2"
has "$T/info2" "EXIF${tab}Exposure Time${tab}1/250 sec"
has "$T/info2" "IPTC${tab}Keywords${tab}paris; night"

# A format without IPTC lists no IPTC rows; a PNG has no quality row.
"$CLI" render "$DATA/exif_iptc.jpg" "$T/out.png"
"$CLI" info "$T/out.png" > "$T/info3"
[ "$(grep -c "^IPTC${tab}" "$T/info3" || true)" = 0 ] || fail "PNG lists IPTC"
! grep -q "^General${tab}Estimated Quality:" "$T/info3" || fail "PNG has a quality row"

# An untagged photo has no profile row; a damaged profile is named as ignored, and the
# photo still loads and renders.
! grep -q "^General${tab}Color Profile:" "$T/info" || fail "untagged photo names a profile"
python3 - "$DATA/exif_iptc.jpg" "$T/badicc.jpg" <<'PY'
import sys
jpeg = open(sys.argv[1], 'rb').read()
body = b'ICC_PROFILE\0' + bytes([1, 1]) + bytes((i * 131 + 7) & 255 for i in range(600))
open(sys.argv[2], 'wb').write(jpeg[:2] + b'\xff\xe2' + (len(body) + 2).to_bytes(2, 'big') + body + jpeg[2:])
PY
"$CLI" info "$T/badicc.jpg" > "$T/info4"
grep -q "^General${tab}Color Profile:${tab}ignored (" "$T/info4" || fail "damaged profile not named as ignored"
has "$T/info4" "General${tab}Original Size:${tab}64 x 48 pixels"
"$CLI" render "$T/badicc.jpg" "$T/badicc.png"
"$CLI" info "$T/badicc.png" > "$T/info5"
! grep -q "^General${tab}Color Profile:" "$T/info5" || fail "ignored profile written"
echo ok
