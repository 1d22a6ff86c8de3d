#!/bin/sh
# Untangling a real board after one routing pass, which leaves many wires
# crossing: the check finds no more conflicts afterwards than before, the
# connections stay made, and the undo takes the board back to its wires
# before the untangling.  With "uncross" set the pass itself untangles at
# its end: it ends with no more conflicts than the same pass that leaves its
# crossings, and with other wires.
#
#   untangle_real_board.sh <kestrove> <design file>
#
# Exits 77 (skipped) when the design file is absent, as the shared boards
# may be.
set -u
prog=$1
design=$2
[ -f "$design" ] || { echo "no design $design: skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kvuntangle.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
cp "$design" "$work/board.dsn"
chmod u+w "$work/board.dsn"
cd "$work" || exit 2
# The pass's own untangling: the same pass with and without it.
printf 'set uncross 8\nroute 1\ncheck\nwrite wire own.w\nquit\n' | "$prog" -nograph board.dsn -nodid > own_output 2>&1 ||
  { echo "the run failed:"; tail -20 own_output; exit 1; }
printf 'route 1\ncheck\nwrite wire left.w\nquit\n' | "$prog" -nograph board.dsn -nodid > left_output 2>&1 ||
  { echo "the run failed:"; tail -20 left_output; exit 1; }
own=$(grep -o 'Total Conflicts: [0-9]*' own_output | sed 's/.*: //' | tail -1)
left=$(grep -o 'Total Conflicts: [0-9]*' left_output | sed 's/.*: //' | tail -1)
echo "conflicts after one pass: untangled at its end $own, crossings left $left"
[ -n "$own" ] && [ -n "$left" ] && [ "$own" -le "$left" ] || { echo "the pass's untangling added conflicts"; exit 1; }
cmp -s own.w left.w && { echo "the pass's untangling changed nothing on this board"; exit 1; }
# Undo reaches only commands typed one by one, so the commands come on
# standard input; a check ends what undo can reach, so the undo comes
# before the last check.
printf 'route 1\ncheck\nwrite wire routed.w\nreport status before.rpt\nuntangle\nreport status after.rpt\nwrite wire untangled.w\nundo\nwrite wire undone.w\ncheck\nuntangle\ncheck\nquit\n' |
  "$prog" -nograph board.dsn -nodid > output 2>&1 || { echo "the run failed:"; tail -20 output; exit 1; }
# The three checks: after the route, after the undo, after the second
# untangling (the untangling itself ends on a check of its own, which is
# not one of them).
totals=$(awk '/Enter command <check/ { want = 1; next } want && /Total Conflicts: / { sub(/.*Total Conflicts: /, ""); sub(/ .*/, ""); print; want = 0 }' output | tr '\n' ' ')
set -- $totals
[ $# -eq 3 ] || { echo "expected three checks, found: $totals"; tail -20 output; exit 1; }
routed=$1 before=$2 after=$3
echo "conflicts: routed $routed, after undo $before, untangled $after"
[ "$before" = "$routed" ] || { echo "undo did not bring back the routed board's conflicts"; exit 1; }
[ "$after" -le "$routed" ] || { echo "untangling added conflicts"; exit 1; }
cmp -s routed.w undone.w || { echo "undo did not bring back the routed wires"; diff routed.w undone.w | head -20; exit 1; }
cmp -s routed.w untangled.w && { echo "untangling changed nothing on this board"; exit 1; }
b=$(grep 'Unconnections' before.rpt | sed 's/.*Unconnections *= *//')
a=$(grep 'Unconnections' after.rpt | sed 's/.*Unconnections *= *//')
[ -n "$b" ] && [ "$a" = "$b" ] || { echo "connections before $b, after $a"; exit 1; }
exit 0
