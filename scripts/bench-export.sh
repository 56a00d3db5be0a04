#!/usr/bin/env bash
# Batch export of 20 photos of 12 MP, each with an adjustment sidecar, halved in size
# and written as JPEG, timed as wall time. The sidecar (bench/export_chain.zadi) holds the
# twelve slots with five switched on: light (exposure 12, contrast 15, highlights -20,
# shadows 25, midtones 5, gamma 1.1), levels 8/120/245, temperature 15 / tint -7 /
# saturation 10, a tone curve (64->56, 192->204) and a crop of 3/2/4/1 pixels.
#   brisca-cli export with one photo per core (the default),
#   brisca-cli export --jobs 1 (one photo at a time, its operations on all cores),
#   the same pinned to one core,
#   ImageMagick `convert` doing the nearest work per photo (decode, gamma, levels,
#   brightness and saturation, a contrast curve, resize to 50 %, JPEG q90): one photo at
#   a time with its own threads, and
#   one process per core with one thread each.
# Usage: scripts/bench-export.sh [BUILD_DIR]   (data: BRISCA_BENCH_DATA, default
# /tmp/brisca-bench-data, made by the shared bench-data.sh when missing)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
CLI="$BUILD/cli/brisca-cli"
DATA="${BRISCA_BENCH_DATA:-/tmp/brisca-bench-data}"
MAKE_DATA="${BRISCA_BENCH_DATA_SCRIPT:-$ROOT/../shared/bench-data.sh}"
COUNT="${BENCH_EXPORT_PHOTOS:-20}"

[ -x "$CLI" ] || { echo "bench-export: no $CLI (build first)" >&2; exit 1; }
if [ ! -f "$DATA/folder12mp/img_019.jpg" ]; then
  if [ -f "$MAKE_DATA" ]; then bash "$MAKE_DATA" "$DATA"; else
    echo "bench-export: skipped, no photo set in $DATA (run bench-data.sh)" >&2; exit 0
  fi
fi

T="$(mktemp -d "${TMPDIR:-/tmp}/brisca-bench-export.XXXXXX")"
trap 'rm -rf "$T"' EXIT
mkdir -p "$T/ZOV"
mapfile -t PHOTOS < <(ls "$DATA"/folder12mp/img_*.jpg | head -n "$COUNT")
while read -r key _; do cp "$ROOT/bench/export_chain.zadi" "$T/ZOV/$key.zadi"; done < <("$CLI" key "${PHOTOS[@]}")

seconds() {  # seconds NAME COMMAND...: runs the command once, prints the wall time
  local name="$1"; shift
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null
  end=$(date +%s.%N)
  printf '%-44s %8.2f s  (%5.2f s/photo)\n' "$name" "$(echo "$end - $start" | bc)" "$(echo "($end - $start) / ${#PHOTOS[@]}" | bc -l)"
}

magick_one() {  # the nearest work ImageMagick does for one photo
  convert "$1" -auto-orient -gamma 1.1 -level 3%,96% -modulate 105,110,100 -sigmoidal-contrast 2x50% -resize 50% -quality 90 \
    "$2/$(basename "$1")"
}
export -f magick_one

echo "== batch export: ${#PHOTOS[@]} photos of 12 MP with sidecars, 50 %, JPEG q90; $(nproc) cores"
for run in 1 2; do
  rm -rf "$T"/out-*; mkdir -p "$T/out-im1" "$T/out-imN"
  seconds "brisca-cli export (one photo per core)" "$CLI" export --sidecars "$T/ZOV" --out "$T/out-par" --percent 50x50 --overwrite "${PHOTOS[@]}"
  seconds "brisca-cli export --jobs 1" "$CLI" export --sidecars "$T/ZOV" --out "$T/out-seq" --percent 50x50 --overwrite --jobs 1 "${PHOTOS[@]}"
  if command -v taskset > /dev/null; then
    seconds "brisca-cli export --jobs 1 on one core" taskset -c 0 "$CLI" export --sidecars "$T/ZOV" --out "$T/out-one" --percent 50x50 --overwrite --jobs 1 "${PHOTOS[@]}"
  fi
  seconds "convert, one photo at a time" bash -c 'for p in "$@"; do magick_one "$p" "'"$T/out-im1"'"; done' _ "${PHOTOS[@]}"
  seconds "convert, one process per core, 1 thread" env MAGICK_THREAD_LIMIT=1 \
    bash -c 'printf "%s\0" "$@" | xargs -0 -P "$(nproc)" -I{} bash -c "magick_one \"{}\" \"'"$T/out-imN"'\""' _ "${PHOTOS[@]}"
  for p in "${PHOTOS[@]}"; do cmp -s "$T/out-par/$(basename "$p")" "$T/out-seq/$(basename "$p")" || {
    echo "bench-export: $(basename "$p") differs between the runs" >&2; exit 1; }; done
  [ "$run" = 2 ] || echo "-- again"
done
