#!/bin/sh
# Routing with length rules, judged from the written wires: after "route",
# every net whose rule can be met measures inside its window, summed from
# the paths of the wires file alone; a net whose maximum is shorter than the
# straight way between its pins cannot be met, and the check counts it as
# one "Length:" conflict, the only conflict of the board.  A net whose
# first route is ripped up keeps its window on every later attempt.  A
# net whose pins lie far closer together than its minimum asks comes out
# inside its window when far vias are on: "route" seeds a via away from
# the pins and routes round by it.
#
#   length_windows.sh <kestrove>
set -u
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/length_checks.sh"
start_work kvlength
# Five two-pin nets, 10 units a mil.  LONG, BOTH and VERT must take detours
# to reach their minima, SHORT is met by the straight way, and TIGHT's
# pins lie 1000 mil apart where at most 600 are allowed.
cat > board.dsn <<'EOF'
(pcb board.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 3000 2600))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component PAD
      (place A1 500 300 front 0) (place B1 1500 300 front 0)
      (place A2 500 900 front 0) (place B2 1500 900 front 0)
      (place A3 500 1500 front 0) (place B3 1500 1500 front 0)
      (place A4 2500 300 front 0) (place B4 2500 1300 front 0)
      (place A5 500 2200 front 0) (place B5 1500 2200 front 0)
    )
  )
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net LONG (pins A1-1 B1-1) (circuit (length 1800 1200)))
    (net SHORT (pins A2-1 B2-1) (circuit (length 1100)))
    (net BOTH (pins A3-1 B3-1) (circuit (length 1500 1200)))
    (net VERT (pins A4-1 B4-1) (circuit (length 1300 1100)))
    (net TIGHT (pins A5-1 B5-1) (circuit (length 600)))
  )
)
EOF
printf 'route 10\ncheck\nwrite wire routed.w\nquit\n' | "$prog" -nograph board.dsn -nodid > output 2>&1 ||
  { echo "the run failed:"; tail -20 output; exit 1; }
[ -f routed.w ] || { echo "no wires written"; tail -20 output; exit 1; }
measure routed.w
within LONG 1200 1800
within SHORT 0 1100
within BOTH 1200 1500
within VERT 1100 1300
totals last '*Total Conflicts: 1 *Length: 1,*' "the check after routing should count TIGHT as its one length conflict"
[ "$fail" = 0 ] || { cat lengths; grep 'Total Conflicts:\|Total Unroutes' output | tail -4; }

# A rule holds on every attempt, not only the first: V0 and V1 cross four
# nets on the one pad layer, so their first routes conflict and are ripped
# up, and each later route must still keep under 1100 mil (through vias,
# not round the block): V0 by its net's rule, V1 (which also runs on to
# E1) by the rule of its from-to C1-D1.
cat > cross.dsn <<'EOF'
(pcb cross.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 2000 1300))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component PAD
      (place A0 500 400 front 0) (place B0 1500 400 front 0)
      (place A1 500 460 front 0) (place B1 1500 460 front 0)
      (place A2 500 520 front 0) (place B2 1500 520 front 0)
      (place A3 500 580 front 0) (place B3 1500 580 front 0)
      (place C0 800 150 front 0) (place D0 800 1100 front 0)
      (place C1 1100 150 front 0) (place D1 1100 1100 front 0)
      (place E1 1300 150 front 0)
    )
  )
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -15 -15 15 15)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net H0 (pins A0-1 B0-1)) (net H1 (pins A1-1 B1-1))
    (net H2 (pins A2-1 B2-1)) (net H3 (pins A3-1 B3-1))
    (net V0 (pins C0-1 D0-1) (circuit (length 1100)))
    (net V1 (pins C1-1 D1-1 E1-1) (fromto C1-1 D1-1 (circuit (length 1100))))
  )
)
EOF
printf 'route 10\ncheck\nwrite wire crossed.w\nreport length crossed.rpt\nquit\n' | "$prog" -nograph cross.dsn -nodid > output 2>&1 ||
  { echo "the crossing run failed:"; tail -20 output; exit 1; }
measure crossed.w
within V0 0 1100
grep -q '^C1-1 to D1-1 .* OK ' crossed.rpt ||
  { echo "the from-to C1-D1 should keep its rule:"; grep 'C1-1 to D1-1' crossed.rpt; fail=1; }
totals last '*Total Conflicts: 0 *' "the crossing board should end without a conflict"
[ "$fail" = 0 ] || { cat lengths; grep 'Total Conflicts:\|Total Unroutes' output | tail -4; }
# FV's pins stand 50 mil apart and it must measure 2000 to 2400 mil,
# whatever the seed that orders the candidate sites: the seeding's search
# for a free via site once judged the copper by the ends of the search
# before it (a via the end of the previous pass had removed); the first
# half's search once kept to the pins' own window, short of the via; a
# half that found no way once left its via behind with the other half
# routed on its own into a stub; and a via seeded on a rip-up once lost
# the link of the wiring that ends on it, so that the clean-up took it
# from under that wiring.
cat > far.dsn <<'EOF'
(pcb far.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 1400 1400))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement (component PAD (place A1 100 700 front 0) (place B1 150 700 front 0)))
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -10 -10 10 10)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network (net FV (pins A1-1 B1-1) (circuit (length 2400 2000))))
)
EOF
for seed in 1 2 3 4 5 6 7 8 9 10 11 12; do
  label="seed $seed"
  before=$fail
  rm -f far.w
  printf 'set seed %d\nset use_far_via 1\nroute 10\ncheck\nwrite wire far.w\nquit\n' "$seed" |
    "$prog" -nograph far.dsn -nodid > output 2>&1 ||
    { echo "$label: the far-via run failed:"; tail -40 output; exit 1; }
  measure far.w
  within FV 2000 2400
  totals last '*Total Conflicts: 0 *' "the far-via board should end without a conflict"
  [ "$fail" = "$before" ] || { cat lengths; grep 'Total Conflicts:\|Total Unroutes' output | tail -4; }
done
exit $fail
