#!/usr/bin/env bash
# Slider drag in the window over the CR2 and the 24 MP JPEG with every adjustment on:
# full_render_ms, step_to_picture_ms, gui_stall_ms and rest_to_full_ms per photo.
# A second build directory (e.g. one built from main) is run right after, so that the
# two read as ratios of one run: bench-panel-drag.sh [BUILD] [BEFORE_BUILD]
set -euo pipefail
BUILD="${1:-build}"
BEFORE="${2:-}"
DATA="${BRISCA_BENCH_DATA:-/tmp/brisca-bench-data}"
[ -x "$BUILD/bench/panel_drag" ] || { echo "panel_drag not built"; exit 0; }
photos=()
for f in /usr/share/doc/rawtran/IMG_5952.CR2 "$DATA/jpeg24mp.jpg"; do [ -f "$f" ] && photos+=("$f"); done
[ ${#photos[@]} -gt 0 ] || { echo "no photos (run bench-data.sh)"; exit 0; }
for build in "$BUILD" ${BEFORE:+"$BEFORE"}; do
  echo "== $build"
  QT_QPA_PLATFORM=offscreen "$build/bench/panel_drag" "${photos[@]}" --phases "${DRAG_PHASES:-5}"
done
