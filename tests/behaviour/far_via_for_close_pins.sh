#!/bin/sh
# Routing a net whose pins lie far closer together than its minimum asks,
# judged from the written wires: with far vias on, "route" seeds a via well
# away from the two pins and routes the connection round by it, and the net
# comes out inside its window with no conflict.  The seeding's search for a
# free via site once judged the copper by the ends of the search before it,
# a via the end of the previous pass had already removed.
#
#   far_via_for_close_pins.sh <kestrove>
set -u
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/length_checks.sh"
start_work kvfarvia
# FV's pins stand 50 mil apart (10 units a mil) and it must measure 2000 to
# 2400 mil; nothing else is on the board.
cat > board.dsn <<'EOF2'
(pcb board.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 1400 1400))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component PAD
      (place A1 100 700 front 0) (place B1 150 700 front 0)
    )
  )
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -10 -10 10 10)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net FV (pins A1-1 B1-1) (circuit (length 2400 2000)))
  )
)
EOF2
printf 'set seed 4\nset use_far_via 1\nroute 10\ncheck\nwrite wire routed.w\nquit\n' |
  "$prog" -nograph board.dsn -nodid > output 2>&1 ||
  { echo "the run failed:"; tail -40 output; exit 1; }
[ -f routed.w ] || { echo "no wires written"; tail -20 output; exit 1; }
measure routed.w
within FV 2000 2400
totals last '*Total Conflicts: 0 *' "the check after routing should find no conflict"
[ "$fail" = 0 ] || { cat lengths; grep 'Total Conflicts:\|Total Unroutes' output | tail -4; }
exit $fail
