#!/bin/sh
# Test points judged from the written files: after "testpoint" on a design
# whose nets carry test-point rules (grid and offset, side, spacing, the
# board's rule and the nets' own), every rule holds in the written wires
# file and in the written session, the report lists the same test points,
# and the check counts no conflict.  Once on the design's own wiring, once
# after the wiring is deleted and routed anew, where the test points must
# find their places on whatever the router laid.
#
#   testpoint_rules_hold.sh <kestrove> <design>
set -u
prog=$1 design=$2
judge_awk="$(cd "$(dirname "$0")" && pwd)/testpoint_rules.awk"
# The runs and the program's own temporaries stay in one scratch folder.
work=$(mktemp -d "${TMPDIR:-/tmp}/kvtprules.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
cp "$design" "$work/board.dsn" && cd "$work" || exit 2
export TMPDIR="$work"
fail=0

# judge <name> <commands before the test points>
judge() {
  name=$1
  { printf "$2"
    printf 'testpoint\ncheck\nreport testpoint %s.rpt\nwrite wires (include testpoint) %s.w\nwrite session %s.ses\nquit\n' \
      "$name" "$name" "$name"; } > "$name.do"
  "$prog" -nograph board.dsn -nodid -do "$name.do" > "$name.out" 2>&1 ||
    { echo "$name: the run failed:"; tail -20 "$name.out"; fail=1; return; }
  for written in "$name.w" "$name.ses"; do
    [ -f "$written" ] || { echo "$name: $written not written"; fail=1; continue; }
    if ! awk -f "$judge_awk" board.dsn "$written" "$name.rpt" > "$name.faults"; then
      echo "$name: in $written:"
      cat "$name.faults"
      fail=1
    fi
  done
  last=$(grep 'Total Conflicts:' "$name.out" | tail -1)
  case "$last" in
    *"Total Conflicts: 0 "*) ;;
    *) echo "$name: the check after the test points: $last"; fail=1 ;;
  esac
  grep -q 'Attempts [0-9]* Successes [0-9]* Failures 0 ' "$name.out" ||
    { echo "$name: a net failed:"; grep 'Attempts' "$name.out"; fail=1; }
}

judge wired ""
judge routed 'delete all_wires\nroute 10\nclean 2\n'
unrouted=$(grep 'Total Unroutes' routed.out | tail -1)
case "$unrouted" in
  *"Total Unroutes: 0"*) ;;
  *) echo "routed: the route left connections: $unrouted"; fail=1 ;;
esac
exit $fail
