#!/bin/sh
# Real boards that arrive with part of their wiring (power nets broken into
# many connections, wiring already laid) are routed and cleaned to the end
# and write their wires: the passes reroute at junctions and remove what is
# left dangling there while later connections of the same net still wait in
# the pass's work list. Skips (77) when the designs folder is absent.
#
#   route_prewired_boards.sh <kestrove> <designs folder>
set -u
prog=$1
designs=$2
[ -d "$designs/regress" ] && [ -d "$designs/kicad_demos" ] || { echo "no designs folder"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kvprewired.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
# What the program writes to the temporary folder (its error logs) goes
# with the rest.
export TMPDIR="$work"
export XDG_CONFIG_HOME="$work/.config"
fail=0
for board in regress/case163-pic_programmer.dsn \
             kicad_demos/pic_programmer.dsn \
             kicad_demos/complex_hierarchy.dsn; do
  [ -f "$designs/$board" ] || { echo "$board: missing"; fail=1; continue; }
  dir="$work/$(echo "$board" | tr / _)"
  mkdir "$dir"
  cp "$designs/$board" "$dir/board.dsn"
  printf 'route 3\nclean 1\ncheck\nwrite wire routed.w\nquit\n' > "$dir/route.do"
  if ! (cd "$dir" && "$prog" -nograph board.dsn -nodid -do route.do -quit > route.out 2>&1); then
    echo "$board: the routing run failed"; tail -30 "$dir/route.out"; fail=1; continue
  fi
  # complex_hierarchy's one routing layer is all GND plane: its pads are
  # joined by the plane and no other net may cross it, so it writes no wire.
  case $board in *complex_hierarchy*) continue ;; esac
  grep -q '(wire' "$dir/routed.w" || { echo "$board: no wires written"; tail -20 "$dir/route.out"; fail=1; }
done
exit $fail
