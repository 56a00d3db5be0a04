#!/usr/bin/env bash
# An export planned once and run in parts, timed as wall time:
#   planning 10,000 photos (hard links of the bench photos) without a sidecar folder
#   (no photo is read whole), and with one (every photo hashed for its key; the share
#   spent hashing is the difference between the two, checked against `brisca-cli key`);
#   30 photos of 12 MP with sidecars, halved: three parts at once (GNU parallel, one
#   photo at a time each) against one export with --jobs 3; the folders must be equal.
# Usage: scripts/bench-export-plan.sh [BUILD_DIR]   (data: BRISCA_BENCH_DATA, default
# /tmp/brisca-bench-data, made by the shared bench-data.sh when missing;
# BENCH_PLAN_PHOTOS, default 10000, the photos planned)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
CLI="$BUILD/cli/brisca-cli"
DATA="${BRISCA_BENCH_DATA:-/tmp/brisca-bench-data}"
MAKE_DATA="${BRISCA_BENCH_DATA_SCRIPT:-$ROOT/../shared/bench-data.sh}"
COUNT="${BENCH_PLAN_PHOTOS:-10000}"

[ -x "$CLI" ] || { echo "bench-export-plan: no $CLI (build first)" >&2; exit 1; }
command -v parallel > /dev/null || { echo "bench-export-plan: GNU parallel is missing (scripts/install-deps)" >&2; exit 1; }
if [ ! -f "$DATA/folder12mp/img_029.jpg" ]; then
  if [ -f "$MAKE_DATA" ]; then bash "$MAKE_DATA" "$DATA"; else
    echo "bench-export-plan: skipped, no photo set in $DATA (run bench-data.sh)" >&2; exit 0
  fi
fi

T="$(mktemp -d "${TMPDIR:-/tmp}/brisca-bench-plan.XXXXXX")"
trap 'rm -rf "$T"' EXIT
seconds() {  # seconds COMMAND...: runs it once, prints the wall time in seconds
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

# 10,000 names: hard links of the bench photos, round and round (a copy where the
# folder is on another file system), made in one process.
mapfile -t SOURCES < <(find "$DATA" -maxdepth 2 -type f \( -name '*.jpg' -o -name '*.CR2' -o -name '*.tif' \) | sort)
mkdir -p "$T/many" "$T/ZOV" "$T/none"
perl -MFile::Copy -e '
  my ($dir, $count, @src) = @ARGV;
  for my $i (0 .. $count - 1) {
    my $s = $src[$i % @src];
    (my $name = $s) =~ s{.*/}{};
    my $to = sprintf("%s/%05d_%s", $dir, $i, $name);
    link($s, $to) or copy($s, $to) or die "$to: $!\n";
  }' "$T/many" "$COUNT" "${SOURCES[@]}"
mapfile -t MANY < <(ls -d "$T"/many/*)
cp "$ROOT/bench/export_chain.zadi" "$T/ZOV/00000000000000000000000000000000.zadi"  # a folder that holds sidecars

echo "== planning ${#MANY[@]} photos; $(nproc) cores"
for run in 1 2; do
  plain=$(seconds "$CLI" export --plan "$T/plain.plan" --out "$T/out" --sidecars "$T/none" --keep-both "${MANY[@]}")
  keyed=$(seconds "$CLI" export --plan "$T/keyed.plan" --out "$T/out" --sidecars "$T/ZOV" --keep-both "${MANY[@]}")
  keys=$(seconds "$CLI" key "${MANY[@]}")
  printf 'without a sidecar folder %8.2f s\n' "$plain"
  printf 'with a sidecar folder    %8.2f s  (hashing: %.0f %% by difference; brisca-cli key alone, one thread: %.2f s)\n' \
    "$keyed" "$(echo "100 * ($keyed - $plain) / $keyed" | bc -l)" "$keys"
done

# Three parts against one export of three jobs, on the same 30 photos with sidecars.
mapfile -t PHOTOS < <(ls "$DATA"/folder12mp/img_*.jpg | head -n 30)
rm -f "$T"/ZOV/*
while read -r key _; do cp "$ROOT/bench/export_chain.zadi" "$T/ZOV/$key.zadi"; done < <("$CLI" key "${PHOTOS[@]}")
echo "== ${#PHOTOS[@]} photos of 12 MP with sidecars, 50 %: one export --jobs 3 against 3 parts"
for run in 1 2; do
  rm -rf "$T/one" "$T/parts"
  one=$(seconds "$CLI" export --sidecars "$T/ZOV" --out "$T/one" --percent 50x50 --jobs 3 "${PHOTOS[@]}")
  plan=$(seconds "$CLI" export --plan "$T/p.plan" --sidecars "$T/ZOV" --out "$T/parts" --percent 50x50 "${PHOTOS[@]}")
  parts=$(seconds parallel --will-cite "$CLI" export --from-plan "$T/p.plan" --part {}/3 --jobs 1 ::: 0 1 2)
  diff -r "$T/one" "$T/parts" > /dev/null || { echo "bench-export-plan: the parts wrote other files" >&2; exit 1; }
  printf 'export --jobs 3 %8.2f s; plan %.2f s + 3 parts %.2f s = %.2f s (%+.1f %%)\n' "$one" "$plan" "$parts" \
    "$(echo "$plan + $parts" | bc)" "$(echo "100 * ($plan + $parts - $one) / $one" | bc -l)"
done
