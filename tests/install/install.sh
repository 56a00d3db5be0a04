#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: the installed tree holds exactly the
# programs, the codec modules, their data, the menu entry, the AppStream file and the icons; the desktop
# tools accept the entry and the metadata; the installed programs answer --version
# and --help without a display.
# usage: install.sh BUILD_DIR SOURCE_DIR APP_ID VERSION
set -euo pipefail
BUILD="$1"; SRC="$2"; ID="$3"; VERSION="$4"
T="$(mktemp -d)"; trap 'rm -rf "$T"' EXIT
P="$T/prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$BUILD" --prefix "$P" >/dev/null

SIZES="16 22 24 32 48 64 128 256 512"
expected="bin/brisca
bin/brisca-cli
lib/brisca/libbrisca-dicom.so
lib/brisca/libbrisca-heif.so
lib/brisca/libbrisca-jxl.so
lib/brisca/libbrisca-magick.so
share/applications/$ID.desktop
share/brisca/transl.dt
share/brisca/~transl.dt
share/icons/hicolor/scalable/apps/$ID.svg
share/metainfo/$ID.metainfo.xml"
for s in $SIZES; do expected+=$'\n'"share/icons/hicolor/${s}x${s}/apps/$ID.png"; done
actual="$(cd "$P" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
[ "$actual" = "$(echo "$expected" | LC_ALL=C sort)" ] ||
  fail "installed files differ:"$'\n'"$(diff <(echo "$expected" | LC_ALL=C sort) <(echo "$actual") || true)"

[ -x "$P/bin/brisca" ] && [ -x "$P/bin/brisca-cli" ] || fail "programs are not executable"
cmp -s "$SRC/data/transl.dt" "$P/share/brisca/transl.dt" || fail "transl.dt differs from data/"
cmp -s "$SRC/data/~transl.dt" "$P/share/brisca/~transl.dt" || fail "~transl.dt differs from data/"

# Each PNG is a PNG of its own size (width and height are bytes 16 to 23, big-endian).
for s in $SIZES; do
  png="$P/share/icons/hicolor/${s}x${s}/apps/$ID.png"
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$png is not a PNG"
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "$png is ${w}x${h}"
done

desktop="$P/share/applications/$ID.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx "Exec=brisca %F" "$desktop" || fail "Exec line"
grep -qx "Icon=$ID" "$desktop" || fail "Icon line"
grep -q "^Categories=.*Photography;" "$desktop" || fail "categories"
for type in image/jpeg image/tiff image/x-dcraw image/x-canon-cr2 image/x-nikon-nef image/x-adobe-dng; do
  grep -q "^MimeType=.*$type;" "$desktop" || fail "MimeType lacks $type"
done

metainfo="$P/share/metainfo/$ID.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli validate: $(appstreamcli validate --no-net "$metainfo")"
grep -q "<id>$ID</id>" "$metainfo" || fail "component id"
grep -q "<launchable type=\"desktop-id\">$ID.desktop</launchable>" "$metainfo" || fail "launchable"
grep -q "<screenshot type=\"default\">" "$metainfo" || fail "screenshot"

# No display and no platform choice: the answers come before any window system is asked.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
[ "$("${nodisplay[@]}" "$P/bin/brisca" --version)" = "Brisca $VERSION" ] || fail "brisca --version"
"${nodisplay[@]}" "$P/bin/brisca" --help | grep -q "usage: brisca \[FOLDER | PHOTO...\]" || fail "brisca --help"
[ "$("${nodisplay[@]}" "$P/bin/brisca-cli" --version)" = "brisca-cli $VERSION" ] || fail "brisca-cli --version"
# The installed brisca-cli finds its codec modules (BMP goes through ImageMagick's,
# DICOM through DCMTK's).
convert -size 8x6 xc:'#336699' "$T/in.bmp"
"$P/bin/brisca-cli" render "$T/in.bmp" "$T/out.dcm" || fail "the installed brisca-cli cannot turn a BMP into DICOM"
echo "installed tree OK"
