#!/bin/sh
# A net whose minimum length is more than two and a half times what it
# measures is folded into an accordion (legs a pattern pitch apart, each
# going out from the wire's line and back again, all one way along it), not
# into trombone loops, judged from the written wires: by `elongate` on the
# routed net and by `route` on the net unrouted (whose passes lengthen the
# wires they make).  Either way the net ends inside its window and the
# check afterwards finds no conflict.
#
#   elongate_far_short_net_folds_an_accordion.sh <kestrove>
set -u
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/length_checks.sh"
start_work kvaccordion
# SIG joins two pads 600 mil apart and must measure 1800 to 2000 mil, three
# times its straight run; it keeps 20 mil from other copper, so its pattern
# pitch is 30 mil (its width and that clearance).  The board is open all
# round it.
board() {
  cat <<EOF
(pcb board.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 3000 2000))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component PAD (place A1 500 1000 front 0) (place B1 1100 1000 front 0))
  )
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net SIG (pins A1-1 B1-1) (rule (clearance 20)) (circuit (length 2000 1800)))
  )
  (wiring
$1
  )
)
EOF
}
# The longest row of accordion legs in the net's paths: a leg is a run
# across the wire's line, the next leg starts one pitch further along
# (always the same way) and runs back.
legs() {
  awk -v net=SIG -v pitch=300 '
    function finish(   i, dx, dy, run, stepped, last, way) {
      run = 0
      for (i = 1; i < n; ++i) {
        dx = x[i + 1] - x[i]; dy = y[i + 1] - y[i]
        if (dx == 0 && dy != 0) {
          run = (run > 0 && stepped && dy * last < 0) ? run + 1 : 1
          last = dy; stepped = 0
          if (run > best) best = run
        } else if (dy == 0 && (dx == pitch || dx == -pitch) && run > 0 && !stepped && (run == 1 || dx == way)) {
          stepped = 1; way = dx
        } else run = 0
      }
    }
    /\(wire \(path/ { inpath = 1; n = 0; first = 1; sub(/.*\(path /, "") }
    inpath {
      line = $0; closed = index(line, ")") > 0; sub(/\).*/, "", line)
      k = split(line, f, " ")
      for (j = first ? 3 : 1; j <= k; ++j) v[m++] = f[j] + 0
      first = 0
      if (closed) {
        inpath = 0; n = 0
        for (j = 0; j + 1 < m; j += 2) { ++n; x[n] = v[j]; y[n] = v[j + 1] }
        m = 0; pending = 1; next
      }
    }
    /\(net / && pending { name = $0; sub(/.*\(net /, "", name); sub(/[ )].*/, "", name); if (name == net) finish(); pending = 0 }
    BEGIN { best = 0 }
    END { print best }' "$1"
}
for label in elongate_routed route_unrouted; do
  case $label in
    elongate_routed)
      board '    (wire (path TOP 10 500 1000 1100 1000) (net SIG))' > board.dsn
      commands='elongate\ncheck\nwrite wire out.w\nquit\n' ;;
    *)
      board '' > board.dsn
      commands='route 3\ncheck\nwrite wire out.w\nquit\n' ;;
  esac
  rm -f out.w
  printf "$commands" | "$prog" -nograph board.dsn -nodid > output 2>&1 ||
    { echo "$label: the run failed:"; tail -20 output; exit 1; }
  [ -f out.w ] || { echo "$label: no wires written"; tail -20 output; exit 1; }
  before=$fail
  measure out.w
  within SIG 1800 2000
  n=$(legs out.w)
  [ "$n" -ge 6 ] || complain "the longest row of accordion legs one pitch apart has $n legs, not 6 or more"
  totals last '*Total Conflicts: 0 *' "the check after lengthening should find no conflict"
  [ "$fail" = "$before" ] || cat out.w
done
exit $fail
