#!/bin/sh
# The elongate command on a routed board, judged from the written wires: a
# net shorter than its minimum, with room beside its second run (a keepout
# fills most of the room beside its first), is lengthened into its window
# (its length summed from the wires file alone); the check afterwards finds
# no conflict, where the check before found only the net's length; and the
# other net's wire is left as it was.
#
#   elongate_to_minimum.sh <kestrove>
set -u
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/length_checks.sh"
start_work kvelongate
# SIG runs 1000 mil east, 400 north and 1000 east between two 100 mil pads
# (2400 mil) and must measure 3000 to 3400; it keeps 20 mil from other
# copper.  OTHER runs straight above it.
cat > board.dsn <<'EOF'
(pcb board.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 3000 2200))
    (via via30)
    (rule (width 10) (clearance 8))
    (keepout (rect TOP 600 1060 1400 1300))
  )
  (placement
    (component BIG (place A1 500 1000 front 0) (place B1 2500 1400 front 0))
    (component PAD (place A2 500 1800 front 0) (place B2 2500 1800 front 0))
  )
  (library
    (image BIG (pin big 1 0 0))
    (image PAD (pin smd 1 0 0))
    (padstack big (shape (rect TOP -50 -50 50 50)) (attach off))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net SIG (pins A1-1 B1-1) (rule (clearance 20)) (circuit (length 3400 3000)))
    (net OTHER (pins A2-1 B2-1))
  )
  (wiring
    (wire (path TOP 10 500 1000 1500 1000 1500 1400 2500 1400) (net SIG))
    (wire (path TOP 10 500 1800 2500 1800) (net OTHER))
  )
)
EOF
# Elongated after a check, and right after the load (when nothing has put
# the keepout and the wires into the zone index yet).
for label in after_a_check right_after_loading; do
  case $label in
    after_a_check) commands='check\nelongate\ncheck\nwrite wire grown.w\nquit\n' ;;
    *) commands='elongate\ncheck\nwrite wire grown.w\nquit\n' ;;
  esac
  rm -f grown.w
  printf "$commands" | "$prog" -nograph board.dsn -nodid > output 2>&1 ||
    { echo "$label: the run failed:"; tail -20 output; exit 1; }
  [ -f grown.w ] || { echo "$label: no wires written"; tail -20 output; exit 1; }
  measure grown.w
  before=$fail
  within SIG 3000 3400
  within OTHER 2000 2000
  totals last '*Total Conflicts: 0 *' "the check after elongating should find no conflict"
  if [ $label = after_a_check ]; then
    totals first '*Total Conflicts: 1 *Length: 1,*' "the check before should count SIG's length alone"
  fi
  [ "$fail" = "$before" ] || { cat lengths; cat grown.w; }
done
exit $fail
