#!/bin/sh
# Two pairs routed by "route" and "clean", judged from the written wires: each member
# runs beside its partner at the pair's pitch (width 8 plus the gap of 24, at a neck 16)
# over at least 90 % of its length, the members never cross, every
# connection is made and the check finds no conflict.  The pairs leave a
# connector on the top layer and end on pads of the bottom layer 400 mil
# lower, with keepouts on both layers between, so each member changes
# layer once.  On the way they cross a column of pins too close for the
# whole pair: there both members narrow to the neck width (6) at the neck
# gap (10), centred between two pins of the column.
# With a via size the case's round via padstacks are made that large first, for
# vias that stand staggered along the pair rather than side by side.  When
# the case reads its wires back (readback.do), a fresh program reading them
# finds them as clean as the routing run did.
#
#   pairs_routed_as_pairs.sh <kestrove> <case folder> [<via diameter>]
set -u
prog=$1
case_dir=$2
via_size=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/routed_pair_run.sh"
if [ -n "$via_size" ]; then
  routed_pair_run "$case_dir" pairs.dsn pairs.w "s/(shape (circle \([A-Z]*\) [0-9]*))/(shape (circle \1 $via_size))/g" \
    "(circle TOP $via_size)"
else
  routed_pair_run "$case_dir" pairs.dsn pairs.w
fi
for pair in "P1 N1" "P2 N2"; do
  set -- $pair
  for member in "$1 $2" "$2 $1"; do
    set -- $member
    necks=$(awk -v a="$1" -v b="$2" -v width=6 -v pitch=16 -v fx=2000 -v fy0=40 -v fp=64 \
      -f "$here/pair_wires.awk" -f "$here/pair_necks.awk" pairs.w)
    got=$(awk -v a="$1" -v b="$2" -v pitch=32 -v neckw=6 -v neckpitch=16 -f "$here/pair_wires.awk" -f "$here/pair_coupling.awk" pairs.w)
    set -- $got
    if [ "$3" -lt 90 ]; then echo "$1 runs beside $2 over $3 % of its length only"; fail=1; fi
    if [ "$4" -ne 0 ]; then echo "$1 crosses $2 $4 times"; fail=1; fi
    set -- $necks
    if [ "$3" -ne 1 ]; then echo "$1 should narrow once where it crosses the column of pins, not $3 times"; fail=1; fi
    if [ "$4" -ne "$3" ]; then echo "$1 narrows beside $2 between two pins of the column $4 of $3 times"; fail=1; fi
  done
done
if [ -f readback.do ]; then
  "$prog" -nograph pairs.dsn -nodid -do readback.do > readback 2>&1 || { echo "the read-back failed:"; tail -20 readback; exit 1; }
  again=$(grep 'Total Conflicts:' readback | tail -1)
  [ "$again" = "$last" ] || { echo "read back by a fresh program: $again, after routing: $last"; fail=1; }
fi
[ $fail = 0 ] || cat pairs.w
exit $fail
