#!/bin/sh
# Real boards routed and cleaned leave no debris in the written wiring: no
# wire of no length and no path with a repeated point
# (wiring_debris.awk), and the run reports no internal alarm ("unexpected
# condition"). The demonstration boards of an open-source editor, and a few
# boards of the corpus table. Skips (77) when the designs folder is absent.
#
#   routed_wiring_debris.sh <kestrove> <designs folder> [passes]
set -u
prog=$1
designs=$2
passes=${3:-5}
debris=$(dirname "$0")/wiring_debris.awk
[ -d "$designs/kicad_demos" ] && [ -d "$designs/dac2020" ] || { echo "no designs folder"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kvdebris.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
# What the program writes to the temporary folder (its error logs) goes
# with the rest.
export TMPDIR="$work"
export XDG_CONFIG_HOME="$work/.config"
fail=0
for board in kicad_demos/pic_programmer.dsn \
             kicad_demos/complex_hierarchy.dsn \
             kicad_demos/ecc83-pp.dsn \
             kicad_demos/interf_u.dsn \
             kicad_demos/sonde_xilinx.dsn \
             dac2020/DAC2020_bm08.dsn \
             pcbench/PCB_serie_led_strip/unrouted.dsn; do
  [ -f "$designs/$board" ] || { echo "$board: missing"; fail=1; continue; }
  dir="$work/$(echo "$board" | tr / _)"
  mkdir "$dir"
  cp "$designs/$board" "$dir/board.dsn"
  printf 'route %s\nclean 2\nwrite wire routed.w\nquit\n' "$passes" > "$dir/route.do"
  if ! (cd "$dir" && "$prog" -nograph board.dsn -nodid -do route.do -quit > route.out 2>&1); then
    echo "$board: the routing run failed"; tail -20 "$dir/route.out"; fail=1; continue
  fi
  if grep -q 'unexpected condition' "$dir/route.out"; then
    echo "$board: internal alarms"
    grep 'unexpected condition' "$dir/route.out" | sort | uniq -c | head -5
    fail=1
  fi
  if ! grep -q '(wire' "$dir/routed.w" 2>/dev/null; then
    # complex_hierarchy's one routing layer is all GND plane: no wire to write.
    case $board in *complex_hierarchy*) ;; *) echo "$board: no wires written"; fail=1; continue ;; esac
  fi
  if ! found=$(awk -f "$debris" "$dir/board.dsn" "$dir/routed.w"); then
    echo "$board: the written wiring could not be read"; fail=1; continue
  fi
  if [ -n "$found" ]; then
    echo "$board: debris in the written wiring"
    echo "$found" | head -10
    fail=1
  fi
done
exit $fail
