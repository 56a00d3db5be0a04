#!/usr/bin/env bash
# A writer killed with SIGKILL leaves nothing for good: what it was writing is either
# never named in the folder or removed by the next run, while a running writer's file
# is never touched. Photos with names near the file system's limit are written too.
set -uo pipefail
CLI="$1"
T="$(mktemp -d)"
trap 'kill $live 2> /dev/null; rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
DATA="$(cd "$(dirname "$0")/../data" && pwd)"
export HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config"
ZOV="$T/zov"; mkdir -p "$ZOV" "$T/in" "$T/out"
key() { "$CLI" key "$1" | cut -d' ' -f1; }
temporaries() { find "$1" -mindepth 1 \( -name '.*' -o -name '*tmp*' \) -printf '%f\n'; }
sleep 600 & live=$!

# Sidecar writers: pastes killed at random moments, 40 times.
printf 'source' > "$T/from.jpg"
cp "$DATA/twelve_slots.zadi" "$ZOV/$(key "$T/from.jpg").zadi"
targets=(); for i in $(seq 1 30); do printf 'photo %s' "$i" > "$T/in/p$i.txt"; targets+=("$T/in/p$i.txt"); done
for round in $(seq 1 40); do
  "$CLI" paste-adjustments --sidecars "$ZOV" "$T/from.jpg" "${targets[@]}" "${targets[@]}" "${targets[@]}" > /dev/null 2>&1 &
  pid=$!
  sleep "0.$((RANDOM % 4 + 1))$((RANDOM % 10))"  # after the start, while it writes
  kill -KILL $pid 2> /dev/null; wait $pid 2> /dev/null
done
"$CLI" paste-adjustments --sidecars "$ZOV" "$T/from.jpg" "$T/in/p1.txt" > /dev/null || fail "paste after the kills"
left="$(temporaries "$ZOV")"
[ -z "$left" ] || fail "killed pastes left: $left"
for f in "${targets[@]}"; do
  "$CLI" chain-info "$ZOV/$(key "$f").zadi" > /dev/null 2>&1 || [ ! -e "$ZOV/$(key "$f").zadi" ] \
    || fail "a killed paste left a damaged sidecar for $f"
done

# Export writers, killed while an output is being written. PNG is written into a file
# without a name: nothing is left at all. BMP (through ImageMagick) has a temporary
# name: the next export into the folder removes it, but not that of a writer that runs.
convert -size 3000x2000 xc: -seed 5 +noise Random -depth 8 "$T/in/big.png"
for ext in .png .bmp; do
  out="$T/out$ext"; mkdir -p "$out"
  "$CLI" export --sidecars "$ZOV" --out "$out" --format $ext "$T/in/big.png" > /dev/null 2>&1 &
  pid=$!
  if [ $ext = .png ]; then
    sleep 0.$((RANDOM % 5 + 3))  # during the decode or the write
  else
    for _ in $(seq 1 2000); do [ -n "$(temporaries "$out")" ] && break; sleep 0.01; done
  fi
  kill -KILL $pid; wait $pid 2> /dev/null
  left="$(temporaries "$out")"
  if [ $ext = .png ]; then
    [ -z "$left" ] || fail "a killed PNG export left: $left"
    continue
  fi
  [ -n "$left" ] || fail "the BMP export was not caught while writing"
  # The same name, as a running process would have it.
  cp "$out/$left" "$out/$(sed "s/brisca-[0-9]*-/brisca-$live-/" <<< "$left")"
  "$CLI" export --sidecars "$ZOV" --out "$out" --format $ext --keep-both "$T/in/big.png" > /dev/null || fail "export after the kill"
  left="$(temporaries "$out")"
  [ "$left" = "$(grep -o ".*brisca-$live-.*" <<< "$left")" ] || fail "the killed export's file was not removed: $left"
  [ -n "$left" ] || fail "the running writer's file was removed"
done

# Names of 236 to 251 bytes: their temporary names must fit as well.
convert -size 300x200 xc: -seed 7 +noise Random "$T/small.png"
for n in 236 240 251; do
  stem="$(head -c $n < /dev/zero | tr '\0' 'a')"
  cp "$T/small.png" "$T/in/$stem.png"
  for ext in jpg png; do
    "$CLI" render "$T/in/$stem.png" "$T/out/$stem.$ext" 2> "$T/err" || fail "render of a $n-byte stem to .$ext: $(cat "$T/err")"
    [ -s "$T/out/$stem.$ext" ] || fail "render of a $n-byte stem wrote nothing"
  done
  rm -f "$T/out/$stem".*
  "$CLI" export --sidecars "$ZOV" --out "$T/out" --format .jpg "$T/in/$stem.png" > "$T/log" || fail "export of a $n-byte stem: $(cat "$T/log")"
  [ -s "$T/out/$stem.jpg" ] || fail "export of a $n-byte stem wrote nothing"
  rm -f "$T/out/$stem".* "$T/in/$stem.png"
done
echo ok
