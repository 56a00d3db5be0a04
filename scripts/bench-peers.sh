#!/usr/bin/env bash
# Brisca against the fastest command-line tools, each job side by side with its peer in
# the same run: wall time (median of interleaved rounds, so a busy machine slows both
# alike), processor time (user + system, which a busy machine disturbs less) and peak
# memory (maximum resident set, /usr/bin/time -f %M). The ratio is of the wall times.
#   export 24 MP JPEG -> 1600 x 1067 JPEG    vs  vips thumbnail
#   export 100 x 12 MP JPEG -> 128 x 85,
#     two photos at a time                   vs  gm mogrify -size 256x256 -thumbnail
#   render 24 MP JPEG -> JPEG                vs  djpeg | cjpeg (the same JPEG library)
#   render 24 MP JPEG + five adjustments     vs  vips linear, gm convert with the nearest
#                                                sequence of operations
#   the same + a 2 degree turn cut to its    vs  gm convert, the same with -rotate 2 and a
#     upright rectangle                          centred cut to the same size
# Every output is JPEG quality 90. The adjustments are bench/export_chain.zadi (light,
# levels, temperature, tone curve and crop switched on); the turned render's are
# bench/export_chain_turned.zadi, the same with the turn (2 degrees, cut to the largest
# upright rectangle) switched on too. The exports use a sidecar
# folder without sidecars, so they measure photos without adjustments, for which no
# photo key is worked out; a folder that holds sidecars adds the key (an MD5 of the
# whole file) to every photo.
# Usage: scripts/bench-peers.sh [BUILD_DIR]
#   BENCH_PEERS_ROUNDS   rounds (default 5)
#   BENCH_BASELINE_CLI   another brisca-cli measured in the same rounds, e.g. the build of
#                        an earlier commit, shown as "baseline" rows
#   BENCH_PEERS_RAW      a file to keep every single measurement in
#                        ("ID wall-microseconds peak-KB cpu-seconds")
#   BRISCA_BENCH_DATA    the photo set (default /tmp/brisca-bench-data, ../shared/bench-data.sh)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
CLI="$BUILD/cli/brisca-cli"
BASE="${BENCH_BASELINE_CLI:-}"
DATA="${BRISCA_BENCH_DATA:-/tmp/brisca-bench-data}"
MAKE_DATA="${BRISCA_BENCH_DATA_SCRIPT:-$ROOT/../shared/bench-data.sh}"
ROUNDS="${BENCH_PEERS_ROUNDS:-5}"

[ -x "$CLI" ] || { echo "bench-peers: no $CLI (build first)" >&2; exit 1; }
for tool in vips gm djpeg cjpeg; do
  command -v "$tool" > /dev/null || { echo "bench-peers: skipped, $tool missing (scripts/install-deps)" >&2; exit 0; }
done
[ -x /usr/bin/time ] || { echo "bench-peers: skipped, /usr/bin/time missing" >&2; exit 0; }
if [ ! -f "$DATA/folder12mp/img_099.jpg" ] || [ ! -f "$DATA/jpeg24mp.jpg" ]; then
  if [ -f "$MAKE_DATA" ]; then bash "$MAKE_DATA" "$DATA"; else
    echo "bench-peers: skipped, no photo set in $DATA (run bench-data.sh)" >&2; exit 0
  fi
fi

T="$(mktemp -d "${TMPDIR:-/tmp}/brisca-bench-peers.XXXXXX")"
trap 'rm -rf "$T"' EXIT
J24="$DATA/jpeg24mp.jpg"
CHAIN="$ROOT/bench/export_chain.zadi"
TURNED="$ROOT/bench/export_chain_turned.zadi"
mkdir -p "$T/ZOV" "$T/ZOV-chain"
# The 24 MP photo's own adjustment sidecar, for the export with adjustments.
read -r KEY _ < <("$CLI" key "$J24")
cp "$CHAIN" "$T/ZOV-chain/$KEY.zadi"
"$CLI" params "$T/q90.dt" JPEG_Quality=90 > /dev/null
mapfile -t FOLDER < <(cd "$DATA/folder12mp" && ls img_*.jpg)

RESULTS="$T/results"
: > "$RESULTS"
# once ID COMMAND...: runs the command once; appends "ID wall-us peak-KB cpu-s" to the results.
once() {
  local id="$1"; shift
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M %U %S' -o "$T/rss" "$@" > /dev/null 2> "$T/err" || { echo "bench-peers: $id failed:" >&2; cat "$T/err" >&2; exit 1; }
  end=$(date +%s%N)
  echo "$id $(( (end - start) / 1000 )) $(tail -n 1 "$T/rss" | awk '{ print $1, $2 + $3 }')" >> "$RESULTS"
}

# brisca ID CLI: the four Brisca jobs with one brisca-cli.
brisca() {
  local id="$1" cli="$2"
  once "$id.export1600" "$cli" export --sidecars "$T/ZOV" --out "$T/$id-e1600" --size 1600x1067 --overwrite \
    --format-params "$T/q90.dt" "$J24"
  once "$id.thumbs" bash -c 'cd "$1" && shift && exec "$@"' _ "$DATA/folder12mp" "$cli" export --sidecars "$T/ZOV" \
    --out "$T/$id-thumbs" --size 128x85 --overwrite --jobs 2 --format-params "$T/q90.dt" "${FOLDER[@]}"
  once "$id.render" "$cli" render "$J24" "$T/$id-render.jpg" --format-params "$T/q90.dt"
  once "$id.chain" "$cli" render "$J24" "$T/$id-chain.jpg" --chain "$CHAIN" --format-params "$T/q90.dt"
  once "$id.turned" "$cli" render "$J24" "$T/$id-turned.jpg" --chain "$TURNED" --format-params "$T/q90.dt"
}

peers() {
  once peer.export1600 vips thumbnail "$J24" "$T/vips-thumb.jpg[Q=90]" 1600
  once peer.thumbs bash -c 'mkdir -p "$1" && cd "$2" && shift 2 && exec gm mogrify -output-directory "$@"' _ \
    "$T/gm-thumbs" "$DATA/folder12mp" "$T/gm-thumbs" -size 256x256 -thumbnail 128x85 -quality 90 "${FOLDER[@]}"
  once peer.render bash -c 'djpeg "$1" | cjpeg -quality 90 > "$2"' _ "$J24" "$T/djpeg-cjpeg.jpg"
  once peer.chain.vips vips linear "$J24" "$T/vips-linear.jpg[Q=90]" 1.1 -- -5
  once peer.chain.gm gm convert "$J24" -gamma 1.1 -level 3%,96% -modulate 105,110,100 -contrast \
    -crop 5993x3997+3+2 -quality 90 "$T/gm-chain.jpg"
  once peer.turned.gm gm convert "$J24" -gamma 1.1 -level 3%,96% -modulate 105,110,100 -contrast -rotate 2 \
    -gravity Center -crop 5697x3800+0+0 +repage -quality 90 "$T/gm-turned.jpg"
}

echo "== Brisca and the fastest peers: median of $ROUNDS interleaved rounds; $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$ROUNDS"); do
  # The order alternates so neither side always runs right after the other.
  if (( round % 2 )); then brisca brisca "$CLI"; peers; [ -z "$BASE" ] || brisca baseline "$BASE"
  else peers; [ -z "$BASE" ] || brisca baseline "$BASE"; brisca brisca "$CLI"; fi
done

# median ID FIELD: the median of a result column (2 = wall us, 3 = KB, 4 = cpu s) over the rounds.
median() {
  awk -v id="$1" -v f="$2" '$1 == id { print $f }' "$RESULTS" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
row() {  # row LABEL BRISCA_ID PEER_ID PEER_NAME
  local label="$1" b="$2" p="$3" name="$4"
  local bt bm bc pt pm pc
  bt=$(median "$b" 2); bm=$(median "$b" 3); bc=$(median "$b" 4); pt=$(median "$p" 2); pm=$(median "$p" 3); pc=$(median "$p" 4)
  printf '%-34s %7.3f s (cpu %6.2f) %5d MB | %-26s %7.3f s (cpu %6.2f) %5d MB | ratio %5.2f\n' "$label" \
    "$(echo "$bt / 1000000" | bc -l)" "$bc" $(( ${bm%.*} / 1024 )) "$name" "$(echo "$pt / 1000000" | bc -l)" "$pc" \
    $(( ${pm%.*} / 1024 )) "$(echo "$bt / $pt" | bc -l)"
}
table() {  # table ID LABEL
  local id="$1" who="$2"
  echo "-- $who"
  row "24 MP -> 1600x1067 (export --size)" "$id.export1600" peer.export1600 "vips thumbnail"
  row "100 x 12 MP -> 128x85 (2 jobs)" "$id.thumbs" peer.thumbs "gm mogrify -thumbnail"
  row "24 MP JPEG -> JPEG (render)" "$id.render" peer.render "djpeg | cjpeg"
  row "24 MP + 5 adjustments (render)" "$id.chain" peer.chain.vips "vips linear"
  row "" "$id.chain" peer.chain.gm "gm convert, 5 operations"
  row "24 MP + 5 adj. + 2 deg turn" "$id.turned" peer.turned.gm "gm convert, + -rotate 2"
}
table brisca "brisca-cli ($CLI)"
[ -z "$BASE" ] || table baseline "baseline brisca-cli ($BASE)"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
[ -z "${BENCH_PEERS_RAW:-}" ] || cp "$RESULTS" "$BENCH_PEERS_RAW"
