#!/bin/sh
# The elongate command on a net whose length window is narrower than any
# whole pattern adds or takes away, judged from the written wires: the
# net's length, summed from the wires file alone, ends inside the window,
# the check afterwards finds no conflict where the check before found the
# net's length alone, and the other net's wire is left as it was.  Each
# case starts from its own wiring of the net: straight (it must grow by a
# pattern trimmed to the window), one square turn too high (pulled in),
# one square turn of legs already at the shortest an accordion leg may be
# (only taking the turn out altogether meets the window), one mitred turn
# (its mitres pulled out with it), and straight between pads too near for
# a pattern beside the wire (it takes a square detour out past the pads;
# also when the net's own clearance is wider than the pads' gap, since
# the detour leaves the pads by the layer's spacing).
#
#   elongate_into_window.sh <kestrove>
set -u
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/length_checks.sh"
start_work kvwindow
# SIG joins two pads 2000 mil apart (100 in the last case); OTHER runs
# straight 700 mil below.
board() {
  cat <<EOF
(pcb board.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 3000 2200))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component PAD (place A1 500 1000 front 0) (place B1 $4 1000 front 0)
      (place A2 500 300 front 0) (place B2 2500 300 front 0))
  )
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net SIG (pins A1-1 B1-1) (circuit (length $1 $2)) $5)
    (net OTHER (pins A2-1 B2-1))
  )
  (wiring
    (wire (path TOP 10 $3) (net SIG))
    (wire (path TOP 10 500 300 2500 300) (net OTHER))
  )
)
EOF
}
# name | maximum | minimum | where SIG's second pad stands | SIG's wiring
# | SIG's own rule
while IFS='|' read -r label max min far path rule; do
  [ -n "$label" ] || continue
  board "$max" "$min" "$path" "$far" "$rule" > board.dsn
  rm -f out.w
  printf 'check\nelongate\ncheck\nwrite wire out.w\nquit\n' | "$prog" -nograph board.dsn -nodid > output 2>&1 ||
    { echo "$label: the run failed:"; tail -20 output; fail=1; continue; }
  [ -f out.w ] || { echo "$label: no wires written"; tail -20 output; fail=1; continue; }
  measure out.w
  before=$fail
  within SIG "$min" "$max"
  within OTHER 2000 2000
  totals first '*Total Conflicts: 1 *Length: 1,*' "the check before should count SIG's length alone"
  totals last '*Total Conflicts: 0 *' "the check after elongating should find no conflict"
  [ "$fail" = "$before" ] || { cat lengths; cat out.w; }
done <<'CASES'
straight, two mil of window|2414|2412|2500|500 1000 2500 1000
square turn pulled in|2607|2606|2500|500 1000 1400 1000 1400 1400 1600 1400 1600 1000 2500 1000
square turn at the shortest legs taken out|2006|2000|2500|500 1000 1400 1000 1400 1030 1600 1030 1600 1000 2500 1000
mitred turn pulled out|2705|2700|2500|500 1000 1400 1000 1400 1360 1440 1400 1560 1400 1600 1360 1600 1000 2500 1000
straight between near pads|304|300|600|500 1000 600 1000|
straight between pads nearer than the net's clearance|304|300|600|500 1000 600 1000|(rule (clearance 60))
CASES
exit $fail
