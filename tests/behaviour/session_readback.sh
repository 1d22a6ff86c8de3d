#!/bin/sh
# A written session reads back into the same wiring: a few small real boards
# of the designs folder are routed, their session is written, and the
# program started on that session writes a wires file of the same copper
# (wiring_copper.awk: a path may run the other way round, or be cut where a
# wire ends on it or a via stands on it) and finds the same conflicts and the
# same unrouted connections as the run that routed it. The routed wiring has sound joints (wiring_copper.awk
# -v joints=1: no via twice at one point, no wire ending beside a wire of its net instead
# of on it). The wires file goes the same round too: the wiring deleted and
# the file read again gives the same copper, net by net and layer by layer,
# and the same conflicts. Skips (77) when the designs folder is absent.
#
#   session_readback.sh <kestrove> <designs folder>
set -u
prog=$1
designs=$2
copper=$(dirname "$0")/wiring_copper.awk
[ -d "$designs/dac2020" ] && [ -d "$designs/pcbench" ] || { echo "no designs folder"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kvreadback.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
# What the program writes to the temporary folder (its error logs) goes
# with the rest.
export TMPDIR="$work"
export XDG_CONFIG_HOME="$work/.config"
fail=0
for board in dac2020/DAC2020_bm08.dsn \
             dac2020/DAC2020_bm10.dsn \
             pcbench/PixyWirelessShield_Shield_PIXY/unrouted.dsn \
             pcbench/PCB_serie_led_strip/unrouted.dsn \
             pcbench/KiCad-LTC6802-2_main/unrouted.dsn \
             pcbench/Hardware_Playground_nrf52832_coin/unrouted.dsn \
             pcbench/hardware-designs_energy-harvester/unrouted.dsn \
             kicad_demos/complex_hierarchy.dsn; do
  [ -f "$designs/$board" ] || { echo "$board: missing"; fail=1; continue; }
  dir="$work/$(echo "$board" | tr / _)"
  mkdir "$dir"
  cp "$designs/$board" "$dir/board.dsn"
  printf 'route 3\nclean 1\ncheck\nwrite wire routed.w\nwrite session routed.ses\nquit\n' > "$dir/route.do"
  printf 'check\nwrite wire readback.w\nquit\n' > "$dir/readback.do"
  printf 'delete all wires (no_confirm)\nread wire routed.w\ncheck\nwrite wire reread.w\nquit\n' > "$dir/reread.do"
  if ! (cd "$dir" && "$prog" -nograph board.dsn -nodid -do route.do -quit > route.out 2>&1); then
    echo "$board: the routing run failed"; tail -20 "$dir/route.out"; fail=1; continue
  fi
  grep -q '(wire' "$dir/routed.w" || { echo "$board: nothing was routed"; tail -20 "$dir/route.out"; fail=1; continue; }
  if ! faults=$(awk -v joints=1 -f "$copper" "$dir/routed.w"); then
    echo "$board: the joints of the routed wiring could not be read"; fail=1; continue
  fi
  if [ -n "$faults" ]; then
    echo "$board: the routed wiring has faulty joints"
    echo "$faults" | head -10
    fail=1
  fi
  if ! (cd "$dir" && "$prog" -nograph routed.ses -nodid -do readback.do -quit > readback.out 2>&1); then
    echo "$board: the session did not read back"; tail -20 "$dir/readback.out"; fail=1; continue
  fi
  if ! awk -f "$copper" "$dir/routed.w" > "$dir/routed.copper" ||
     ! awk -f "$copper" "$dir/readback.w" > "$dir/readback.copper"; then
    echo "$board: the copper of the wiring could not be read"; fail=1; continue
  fi
  sort -o "$dir/routed.copper" "$dir/routed.copper"
  sort -o "$dir/readback.copper" "$dir/readback.copper"
  [ -s "$dir/routed.copper" ] || { echo "$board: no copper in the routed wiring"; fail=1; continue; }
  if ! cmp -s "$dir/routed.copper" "$dir/readback.copper"; then
    echo "$board: the session read back into other wiring"
    diff "$dir/routed.copper" "$dir/readback.copper" | head -20
    fail=1
  fi
  # The last check of each run: the wiring read back has the conflicts it
  # was written with.
  routed_conflicts=$(grep 'Total Conflicts' "$dir/route.out" | tail -1)
  readback_conflicts=$(grep 'Total Conflicts' "$dir/readback.out" | tail -1)
  if [ -z "$routed_conflicts" ] || [ -z "$readback_conflicts" ]; then
    echo "$board: a run printed no Total Conflicts line"
    fail=1
  elif [ "$routed_conflicts" != "$readback_conflicts" ]; then
    echo "$board: written with $routed_conflicts, read back with $readback_conflicts"
    fail=1
  fi
  # And the connections it left unrouted: a wire that runs over a pour's
  # outline once joined the pour's pieces at the read.
  routed_open=$(grep 'Unroutes' "$dir/route.out" | tail -1 | awk '{print $NF}')
  readback_open=$(grep 'Unroutes' "$dir/readback.out" | tail -1 | awk '{print $NF}')
  if [ -z "$routed_open" ] || [ "$routed_open" != "$readback_open" ]; then
    echo "$board: written with ${routed_open:-?} unrouted, read back with ${readback_open:-?}"
    fail=1
  fi
  # The wires file read into the board whose wiring was deleted.
  if ! (cd "$dir" && "$prog" -nograph routed.ses -nodid -do reread.do -quit > reread.out 2>&1); then
    echo "$board: the wires file did not read back"; tail -20 "$dir/reread.out"; fail=1; continue
  fi
  if ! awk -f "$copper" "$dir/reread.w" > "$dir/reread.copper"; then
    echo "$board: the copper of the wiring read again could not be read"; fail=1; continue
  fi
  sort -o "$dir/reread.copper" "$dir/reread.copper"
  if ! cmp -s "$dir/routed.copper" "$dir/reread.copper"; then
    echo "$board: the wires file read back into other wiring"
    diff "$dir/routed.copper" "$dir/reread.copper" | head -20
    fail=1
  fi
  reread_conflicts=$(grep 'Total Conflicts' "$dir/reread.out" | tail -1)
  if [ "$routed_conflicts" != "$reread_conflicts" ]; then
    echo "$board: written with $routed_conflicts, the wires file read back with" \
         "${reread_conflicts:-no Total Conflicts line}"
    fail=1
  fi
done
exit $fail
