#!/bin/sh
# The elongate command on a routed group of nets under minimum-length and
# matched-length rules, a pair among them, judged from the written wires
# alone: every net ends inside its rules (lengths summed from the wires
# file), the check afterwards finds no conflict where the check before found
# only lengths, the single nets grow by one-sided trombones (out two gaps,
# along, back one gap, back along one gap shorter, back one gap onto the
# line) and the pair's turns move out together, its two wires keeping their
# gap and growing by the same amount.  Each case starts from its own wiring
# of the pair: square turns, the partner's wire drawn the other way round,
# and mitred turns.
#
#   elongate_matched_group.sh <kestrove>
set -u
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/length_checks.sh"
start_work kvmatched
# A needs 3000 to 3400 mil (it runs 2000).  P and N, a pair 60 mil apart
# with a U-turn each (800 mil between their pads), need at least 2600; with
# D (2000) and C (2200) they form class M, whose lengths must match within
# 60 database units (6 mil): the pair's minimum sets the target for all four.
board() {
  cat <<EOF
(pcb board.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 4000 3000))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component PAD
      (place A1 500 300 front 0) (place B1 2500 300 front 0)
      (place A6 1800 1000 front 0) (place B6 2600 1000 front 0)
      (place A7 1800 940 front 0) (place B7 2600 940 front 0)
      (place A3 500 2000 front 0) (place B3 2500 2000 front 0)
      (place A4 500 2700 front 0) (place B4 2700 2700 front 0))
  )
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net A (pins A1-1 B1-1) (circuit (length 3400 3000)))
    (net P (pins A6-1 B6-1) (circuit (length 4000 2600)))
    (net N (pins A7-1 B7-1) (circuit (length 4000 2600)))
    (net D (pins A3-1 B3-1)) (net C (pins A4-1 B4-1))
    (class M P N D C (rule (match_net_length on (tolerance 60))))
  )
  (wiring
    (wire (path TOP 10 500 300 2500 300) (net A))
    (wire (path TOP 10 $1) (net P))
    (wire (path TOP 10 $2) (net N))
    (wire (path TOP 10 500 2000 2500 2000) (net D))
    (wire (path TOP 10 500 2700 2700 2700) (net C))
  )
)
EOF
}
# The points of a net's path in the wires file, in mil, one "x y" a line.
cat > points.awk <<'EOF'
  END {
    for (c = 1; c <= count[net]; ++c) print X1[net, c] / scale, Y1[net, c] / scale
    if (count[net]) print X2[net, c - 1] / scale, Y2[net, c - 1] / scale
  }
EOF
points() { awk -v net="$1" -f "$here/pair_wires.awk" -f points.awk grown.w; }
# A single net's wire: straight along y = its pads' line but for one
# one-sided trombone, whose gap is the second leg across.
trombone() {
  points "$1" | awk -v net="$1" '
    function abs(v) { return v < 0 ? -v : v }
    { x[NR] = $1; y[NR] = $2 }
    END {
      if (NR != 8) { print net ": " NR " points, not a line with one trombone"; exit 1 }
      base = y[1]
      if (y[2] != base || y[7] != base || y[8] != base) { print net ": leaves its line outside the pattern"; exit 1 }
      if (x[3] != x[2] || y[4] != y[3] || x[5] != x[4] || y[6] != y[5] || x[7] != x[6]) {
        print net ": not square legs across and runs along"; exit 1 }
      out = y[3] - y[2]; back = y[4] - y[5]; run = x[4] - x[3]; rerun = x[5] - x[6]
      if (out == 0 || out != 2 * back || y[6] - y[7] != back) {
        print net ": out " out ", back " back " and " y[6] - y[7] ": not out two gaps and back one twice"; exit 1 }
      if (run == 0 || run * rerun <= 0 || abs(rerun) != abs(run) - abs(back)) {
        print net ": runs " run " and " -rerun ": the run back is not one gap shorter"; exit 1 }
    }' || fail=1
}
# The pair's wires: as many points each, P's crossing still 60 mil above
# N's wherever P's reaches farthest, and both grown by the same length.
pair_together() {
  points P > p.pts
  points N > n.pts
  paste -d' ' p.pts n.pts | awk '
    NF != 4 { uneven = 1 }
    { px[NR] = $1; py[NR] = $2; nx[NR] = $3; ny[NR] = $4 }
    END {
      if (uneven) { print "the pair'"'"'s wires have different numbers of points"; exit 1 }
      if (NR < 6) { print "the pair has " NR " points: its turns are gone"; exit 1 }
      top = 0
      for (i = 1; i <= NR; ++i) if (py[i] > top) top = py[i]
      for (i = 1; i <= NR; ++i) if (py[i] == top && ny[i] != top - 60) {
        print "point " i ": the crossings are not 60 mil apart"; exit 1 }
    }' || { fail=1; cat p.pts n.pts; }
  lp=$(length_of P) ln=$(length_of N)
  awk -v a="$lp" -v b="$ln" 'BEGIN { d = a - b; exit !(d < 0.05 && d > -0.05) }' ||
    complain "the pair's wires grew apart: P $lp, N $ln"
}
square_p='1800 1000 2060 1000 2060 1240 2340 1240 2340 1000 2600 1000'
square_n='1800 940 2120 940 2120 1180 2280 1180 2280 940 2600 940'
reversed_n='2600 940 2280 940 2280 1180 2120 1180 2120 940 1800 940'
mitred_p='1800 1000 2040 1000 2060 1020 2060 1220 2080 1240 2320 1240 2340 1220 2340 1020 2360 1000 2600 1000'
mitred_n='1800 940 2100 940 2120 960 2120 1160 2140 1180 2260 1180 2280 1160 2280 960 2300 940 2600 940'
for label in square_turns partner_drawn_backwards mitred_turns; do
  case $label in
    square_turns) board "$square_p" "$square_n" > board.dsn ;;
    partner_drawn_backwards) board "$square_p" "$reversed_n" > board.dsn ;;
    *) board "$mitred_p" "$mitred_n" > board.dsn ;;
  esac
  rm -f grown.w
  printf 'define (pair (wires (fromto A6-1 B6-1) (fromto A7-1 B7-1) (gap 50)))\ncheck\nelongate\ncheck\nwrite wire grown.w\nquit\n' |
    "$prog" -nograph board.dsn -nodid > output 2>&1 || { echo "$label: the run failed:"; tail -20 output; exit 1; }
  [ -f grown.w ] || { echo "$label: no wires written"; tail -20 output; exit 1; }
  measure grown.w
  before=$fail
  within A 3000 3400
  within P 2600 4000
  within N 2600 4000
  lo=$(awk '$1 ~ /^[PNDC]$/ { if (lo == "" || $2 < lo) lo = $2 } END { print lo }' lengths)
  hi=$(awk '$1 ~ /^[PNDC]$/ { if (hi == "" || $2 > hi) hi = $2 } END { print hi }' lengths)
  awk -v lo="$lo" -v hi="$hi" 'BEGIN { exit !(hi - lo <= 6.05) }' || complain "class M spans $lo .. $hi mil, more than 6"
  for net in A D C; do trombone $net; done
  pair_together
  totals first '*Total Conflicts: 5 (Cross: 0, Clear: 0, Xtalk: 0, Length: 5,*' \
    "the check before should count the five short nets alone"
  totals last '*Total Conflicts: 0 *' "the check after elongating should find no conflict"
  [ "$fail" = "$before" ] || { cat lengths; cat grown.w; }
done
exit $fail
