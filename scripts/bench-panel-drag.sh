#!/usr/bin/env bash
# Slider drag in the window over the CR2 and the 24 MP JPEG with every adjustment
# on: the render times the preview debounce measures and the delay it settles to.
set -euo pipefail
BUILD="${1:-build}"
DATA="${BRISCA_BENCH_DATA:-/tmp/brisca-bench-data}"
[ -x "$BUILD/bench/panel_drag" ] || { echo "panel_drag not built"; exit 0; }
photos=()
for f in /usr/share/doc/rawtran/IMG_5952.CR2 "$DATA/jpeg24mp.jpg"; do [ -f "$f" ] && photos+=("$f"); done
[ ${#photos[@]} -gt 0 ] || { echo "no photos"; exit 0; }
QT_QPA_PLATFORM=offscreen "$BUILD/bench/panel_drag" "${photos[@]}" --seconds "${DRAG_SECONDS:-5}"
