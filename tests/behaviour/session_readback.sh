#!/bin/sh
# A written session reads back into the same wiring: a few small real boards
# of the designs folder get one routing pass, their session is written, and
# the program started on that session writes the same wires file as the run
# that routed it. Skips (77) when the designs folder is absent.
#
#   session_readback.sh <kestrove> <designs folder>
set -u
prog=$1
designs=$2
[ -d "$designs/dac2020" ] && [ -d "$designs/pcbench" ] || { echo "no designs folder"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kvreadback.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/.config"
fail=0
for board in dac2020/DAC2020_bm08.dsn \
             pcbench/PixyWirelessShield_Shield_PIXY/unrouted.dsn \
             pcbench/PCB_serie_led_strip/unrouted.dsn \
             pcbench/KiCad-LTC6802-2_main/unrouted.dsn; do
  [ -f "$designs/$board" ] || { echo "$board: missing"; fail=1; continue; }
  dir="$work/$(echo "$board" | tr / _)"
  mkdir "$dir"
  cp "$designs/$board" "$dir/board.dsn"
  printf 'route 1\nwrite wire routed.w\nwrite session routed.ses\nquit\n' > "$dir/route.do"
  printf 'write wire readback.w\nquit\n' > "$dir/readback.do"
  if ! (cd "$dir" && "$prog" -nograph board.dsn -nodid -do route.do -quit > route.out 2>&1); then
    echo "$board: the routing run failed"; tail -20 "$dir/route.out"; fail=1; continue
  fi
  grep -q '(wire' "$dir/routed.w" || { echo "$board: nothing was routed"; tail -20 "$dir/route.out"; fail=1; continue; }
  if ! (cd "$dir" && "$prog" -nograph routed.ses -nodid -do readback.do -quit > readback.out 2>&1); then
    echo "$board: the session did not read back"; tail -20 "$dir/readback.out"; fail=1; continue
  fi
  if ! cmp -s "$dir/routed.w" "$dir/readback.w"; then
    echo "$board: the session read back into other wiring"
    diff "$dir/routed.w" "$dir/readback.w" | head -20
    fail=1
  fi
done
exit $fail
