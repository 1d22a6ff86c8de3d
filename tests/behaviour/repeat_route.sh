#!/bin/sh
# Routing repeats exactly: two runs of the same do file on the same board
# write byte-identical wires files.  Each run is a fresh process, so heap
# addresses differ between the two (address randomisation) while the seed of
# the router's generator stays the same.
#
#   repeat_route.sh <kestrove> <design file> [do file text [second do file text
#                   [VAR=value for the second run]]]
#
# The do file defaults to a full route and clean. A second do file text runs
# in the second process instead: work done before the route (a conflict
# check, say) must leave the route as it is.  A setting given last holds in
# the second process alone: a heap that hands freed addresses out again
# where the first one's never does, say, must leave the route as it is.
# Exits 77 (skipped) when the design file is absent, as the shared boards
# may be.
set -u
prog=$1
design=$2
commands=${3:-'route 4\nclean 2\nwrite wire routed.w\n'}
second=${4:-$commands}
second_env=${5:-}
[ -f "$design" ] || { echo "no design $design: skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kvrepeat.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
# What the program writes to the temporary folder (its error logs) goes
# with the rest.
export TMPDIR="$work"
for run in 1 2; do
  mkdir "$work/$run"
  cp "$design" "$work/$run/board.dsn"
  chmod u+w "$work/$run/board.dsn"
  if [ "$run" = 1 ]; then printf "$commands"; else printf "$second"; fi > "$work/$run/route.do"
  setting=
  [ "$run" = 2 ] && setting=$second_env
  (cd "$work/$run" || exit 1
   [ -n "$setting" ] && export "$setting"
   "$prog" -nograph board.dsn -nodid -do route.do -quit > output 2>&1) || {
    echo "run $run failed:"
    cat "$work/$run/output"
    exit 1
  }
  # The writer's banner carries the build time, the same in both runs.
  [ -s "$work/$run/routed.w" ] || { echo "run $run wrote no wires"; exit 1; }
done
# A global route writes its paths as gwires.
grep -Eq '\((g)?wire' "$work/1/routed.w" || { echo "nothing was routed"; cat "$work/1/output"; exit 1; }
cmp "$work/1/routed.w" "$work/2/routed.w" || { diff "$work/1/routed.w" "$work/2/routed.w" | head -20; exit 1; }
