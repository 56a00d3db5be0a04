#!/usr/bin/env bash
# Photos named like options: after "--" every argument is a file, and an argument that
# names an existing file is that file, never a request for help.
set -uo pipefail
CLI="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config"
mkdir -p "$T/zov" "$T/out"
cd "$T"
convert -size 40x30 xc:gray png:-h
cp -- -h --help
cp -- -h ./-v

# Each command treats the names as files: it does its work and prints no usage.
check() {
  local what="$1"; shift
  local out rc
  out="$("$CLI" "$@" 2>&1)"; rc=$?
  [ $rc = 0 ] || fail "$what: exit $rc: $out"
  grep -q "usage:" <<< "$out" && fail "$what printed its usage"
  return 0
}
check "render -- -h" render -- -h out/a.jpg
[ -s out/a.jpg ] || fail "render -- -h wrote nothing"
check "render --help (a file)" render --help out/b.png
[ -s out/b.png ] || fail "render --help wrote nothing"
check "render -- --help" render -- --help out/c.png
check "preview -- -h" preview -- -h out/d.png
[ -s out/d.png ] || fail "preview wrote nothing"
check "key -- -h" key -- -h --help
[ "$("$CLI" key -- -h | cut -d' ' -f3-)" = "-h" ] || fail "key names the wrong file"
check "key -h (a file)" key -h
check "info -- -h" info -- -h
check "export -- -h --help" export --sidecars zov --out out --format .tif -- -h --help
[ -s out/-h.tif ] && [ -s out/--help.tif ] || fail "export wrote $(ls out)"
check "paste -- -h --help" paste-adjustments --sidecars zov -- -h --help -v

# Without such files, -h and --help still ask for help.
cd out
"$CLI" render -h | grep -q "usage: brisca-cli render" || fail "render -h is no longer help"
"$CLI" export --help | grep -q "usage: brisca-cli export" || fail "export --help is no longer help"
echo ok
