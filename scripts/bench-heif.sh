#!/usr/bin/env bash
# Brisca's HEIC and AVIF decoding against libheif's own heif-convert, side by side in the
# same run: wall time (median of interleaved rounds, so a busy machine slows both
# alike), processor time (user + system) and peak memory (/usr/bin/time -f %M). The
# ratio is of the wall times, the cpu ratio of the processor times. Both do the same job on a 12 MP photo:
#   brisca-cli render IN OUT.jpg   decode through the HEIF module (libheif, libde265 or
#                                  dav1d), read EXIF/XMP/profile, write a JPEG q90 with
#                                  its metadata
#   heif-convert -q 90 IN OUT.jpg  decode through libheif, write a JPEG q90
# The photos are made once from the photo set's first 12 MP JPEG with heif-enc (quality
# 80; AVIF with aom at speed 8) and kept beside it: x265 takes about a minute on it.
# Usage: scripts/bench-heif.sh [BUILD_DIR]
#   BENCH_HEIF_ROUNDS   rounds (default 5)
#   BRISCA_BENCH_DATA   the photo set (default /tmp/brisca-bench-data, ../shared/bench-data.sh)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
CLI="$BUILD/cli/brisca-cli"
DATA="${BRISCA_BENCH_DATA:-/tmp/brisca-bench-data}"
MAKE_DATA="${BRISCA_BENCH_DATA_SCRIPT:-$ROOT/../shared/bench-data.sh}"
ROUNDS="${BENCH_HEIF_ROUNDS:-5}"

[ -x "$CLI" ] || { echo "bench-heif: no $CLI (build first)" >&2; exit 1; }
for tool in heif-enc heif-convert; do
  command -v "$tool" > /dev/null || { echo "bench-heif: skipped, $tool missing (scripts/install-deps)" >&2; exit 0; }
done
[ -x /usr/bin/time ] || { echo "bench-heif: skipped, /usr/bin/time missing" >&2; exit 0; }
SOURCE="$DATA/folder12mp/img_000.jpg"
if [ ! -f "$SOURCE" ]; then
  if [ -f "$MAKE_DATA" ]; then bash "$MAKE_DATA" "$DATA"; else
    echo "bench-heif: skipped, no photo set in $DATA (run bench-data.sh)" >&2; exit 0
  fi
fi
HEIC="$DATA/heif12mp.heic"
AVIF="$DATA/heif12mp.avif"
# make OUT HEIF-ENC-OPTIONS...: the photo, unless an earlier run made it.
make() {
  local out="$1"; shift
  [ -f "$out" ] && return
  heif-enc "$@" -o "$out.part.${out##*.}" "$SOURCE" > /dev/null || { echo "bench-heif: heif-enc failed on $SOURCE" >&2; exit 1; }
  mv -f "$out.part.${out##*.}" "$out"
}
make "$HEIC" -q 80
make "$AVIF" -A -q 80 -p speed=8

T="$(mktemp -d "${TMPDIR:-/tmp}/brisca-bench-heif.XXXXXX")"
trap 'rm -rf "$T"' EXIT
"$CLI" params "$T/q90.dt" JPEG_Quality=90 > /dev/null
RESULTS="$T/results"
: > "$RESULTS"
# once ID COMMAND...: runs the command once; appends "ID wall-us peak-KB cpu-s" to the results.
once() {
  local id="$1"; shift
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M %U %S' -o "$T/rss" "$@" > /dev/null 2> "$T/err" || { echo "bench-heif: $id failed:" >&2; cat "$T/err" >&2; exit 1; }
  end=$(date +%s%N)
  echo "$id $(( (end - start) / 1000 )) $(tail -n 1 "$T/rss" | awk '{ print $1, $2 + $3 }')" >> "$RESULTS"
}
brisca() {
  once brisca.heic "$CLI" render "$HEIC" "$T/b-heic.jpg" --format-params "$T/q90.dt"
  once brisca.avif "$CLI" render "$AVIF" "$T/b-avif.jpg" --format-params "$T/q90.dt"
}
peer() {
  once peer.heic heif-convert -q 90 "$HEIC" "$T/p-heic.jpg"
  once peer.avif heif-convert -q 90 "$AVIF" "$T/p-avif.jpg"
}

echo "== HEIC and AVIF 12 MP -> JPEG q90: median of $ROUNDS interleaved rounds; $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$ROUNDS"); do
  if (( round % 2 )); then brisca; peer; else peer; brisca; fi
done

# median ID FIELD: the median of a result column (2 = wall us, 3 = KB, 4 = cpu s) over the rounds.
median() {
  awk -v id="$1" -v f="$2" '$1 == id { print $f }' "$RESULTS" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
row() {  # row LABEL KIND
  local label="$1" b="brisca.$2" p="peer.$2"
  local bt bm bc pt pm pc
  bt=$(median "$b" 2); bm=$(median "$b" 3); bc=$(median "$b" 4); pt=$(median "$p" 2); pm=$(median "$p" 3); pc=$(median "$p" 4)
  printf '%-22s brisca-cli render %7.3f s (cpu %5.2f) %4d MB | heif-convert %7.3f s (cpu %5.2f) %4d MB | ratio %5.2f, cpu %5.2f\n' \
    "$label" "$(echo "$bt / 1000000" | bc -l)" "$bc" $(( ${bm%.*} / 1024 )) "$(echo "$pt / 1000000" | bc -l)" "$pc" \
    $(( ${pm%.*} / 1024 )) "$(echo "$bt / $pt" | bc -l)" "$(echo "$bc / $pc" | bc -l)"
}
row "HEIC 12 MP -> JPEG" heic
row "AVIF 12 MP -> JPEG" avif
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
