#!/usr/bin/env bash
# Failed writes name the file and the system's reason and leave nothing behind;
# damaged sidecars and format parameter files are named as what they are.
set -uo pipefail
CLI="$1"
T="$(mktemp -d)"
MOUNTS=()
cleanup() { for m in "${MOUNTS[@]}"; do umount "$m" 2>/dev/null; done; rm -rf "$T"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config"
mkdir -p "$T/in" "$T/out"
# Noise: every format's file is far larger than the 64 KiB file systems below.
convert -size 400x300 xc: -seed 3 +noise Random -depth 8 "$T/in/big.png"
FORMATS="png jpg tif bmp gif pdf hdp dicom jp2 ppm tga avif heic jxl"

# expect_write_error DIR REASON: every format fails with the reason and leaves the folder empty.
expect_write_error() {
  local dir="$1" reason="$2" ext err
  for ext in $FORMATS; do
    err="$("$CLI" render "$T/in/big.png" "$dir/big.$ext" 2>&1 > /dev/null)"; rc=$?
    [ $rc = 1 ] || fail "$ext in $dir: exit $rc"
    [ "$err" = "brisca-cli render: Cannot write \"$dir/big.$ext\": $reason" ] || fail "$ext: $err"
  done
  [ -z "$(ls -A "$dir")" ] || fail "left behind in $dir: $(ls -A "$dir")"
}

# A file size limit: every writer reports the system's "File too large".
( trap '' XFSZ; ulimit -f 8; expect_write_error "$T/out" "File too large" ) || exit 1

# A full disk and a read-only file system, where mounting is allowed (root).
if mkdir -p "$T/full" "$T/ro" && mount -t tmpfs -o size=64k tmpfs "$T/full" 2> /dev/null; then
  MOUNTS+=("$T/full")
  mount -t tmpfs -o ro,size=64k tmpfs "$T/ro" && MOUNTS+=("$T/ro")
  expect_write_error "$T/full" "No space left on device"
  expect_write_error "$T/ro" "Read-only file system"
else
  echo "skipped: full and read-only file systems (mounting not allowed)"
fi
# The streaming recode (a JPEG written as it is) gives the system's reason as well.
convert "$T/in/big.png" -quality 95 "$T/big.jpg"
err="$( (trap '' XFSZ; ulimit -f 8; "$CLI" render "$T/big.jpg" "$T/out/big.jpg") 2>&1 > /dev/null)"
[ "$err" = "brisca-cli render: Cannot write \"$T/out/big.jpg\": File too large" ] || fail "recode: $err"
[ -z "$(ls -A "$T/out")" ] || fail "the recode left: $(ls -A "$T/out")"
rm "$T/big.jpg"

# A folder the user may not write to (not as root, who may).
if [ "$(id -u)" != 0 ]; then
  mkdir -p "$T/locked" && chmod 555 "$T/locked"
  expect_write_error "$T/locked" "Permission denied"
fi

# Damaged sidecars and format parameters: the file and its kind, then the stream's words.
ZOV="$T/zov"; mkdir -p "$ZOV"
key="$("$CLI" key "$T/in/big.png" | cut -d' ' -f1)"
printf '\x07\x00\x00\x00IECHAIN' > "$ZOV/$key.zadi"
"$CLI" export --sidecars "$ZOV" --out "$T/x" "$T/in/big.png" > "$T/log" 2>&1
grep -qx "$T/in/big.png: failed: The adjustment sidecar \"$ZOV/$key.zadi\" cannot be read: File stream is corrupt" "$T/log" ||
  fail "sidecar: $(cat "$T/log")"
rm "$ZOV/$key.zadi"
cp "$T/in/big.png" "$T/in/big.cr2"  # named as a RAW file: its RAW sidecar is read
key="$("$CLI" key "$T/in/big.cr2" | cut -d' ' -f1)"
printf 'garbage' > "$ZOV/$key.nder"
"$CLI" export --sidecars "$ZOV" --out "$T/x" "$T/in/big.cr2" > "$T/log" 2>&1
grep -q "^$T/in/big.cr2: failed: The RAW sidecar \"$ZOV/$key.nder\" cannot be read: " "$T/log" || fail "RAW sidecar: $(cat "$T/log")"
printf 'garbage' > "$T/formatparams.dt"
err="$("$CLI" export --format-params "$T/formatparams.dt" --out "$T/x" "$T/in/big.png" 2>&1 > /dev/null)"
[[ "$err" == "brisca-cli export: The format parameters file \"$T/formatparams.dt\" cannot be read: "* ]] || fail "formatparams: $err"
printf 'garbage' > "$T/bad.nder"
convert "$T/in/big.png" "$T/in/big.jpg"
for from in "$T/in/big.png" "$T/in/big.jpg"; do  # the general way and the recode's
  err="$("$CLI" render "$from" "$T/x/out.jpg" --raw-params "$T/bad.nder" 2>&1 > /dev/null)"
  [[ "$err" == "brisca-cli render: The RAW sidecar \"$T/bad.nder\" cannot be read: "* ]] || fail "render --raw-params: $err"
done
echo ok
