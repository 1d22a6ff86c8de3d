#!/bin/sh
# A wire a little longer than its net's maximum, with two small mitres,
# straight after loading: "miter" grows its mitres until the wire fits,
# measured from the written wires alone, and adds no conflict; the same wire
# of a net without a rule keeps its mitres where the pass grows none.
#
#   mitre_shortening.sh <kestrove>
set -u
prog=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/length_checks.sh"
start_work kvmitres
# RULED and FREE run the same way, 1976.6 mil with mitres of 20 mil legs;
# RULED may be at most 1950 long.
cat > board.dsn <<'EOF'
(pcb board.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb -200 -200 2800 1200))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component PAD
      (place A1 0 0 front 0) (place B1 1000 1000 front 0)
      (place A2 1500 0 front 0) (place B2 2500 1000 front 0)
    )
  )
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net RULED (pins A1-1 B1-1) (circuit (length 1950)))
    (net FREE (pins A2-1 B2-1))
  )
  (wiring
    (wire (path TOP 10 0 0 0 480 20 500 980 500 1000 520 1000 1000) (net RULED))
    (wire (path TOP 10 1500 0 1500 480 1520 500 2480 500 2500 520 2500 1000) (net FREE))
  )
)
EOF
# The miter word, the least length RULED may end with, and whether the
# rule-free wire keeps its length: one pass with a 60 mil start size grows
# no mitre of its own, so RULED loses only what its rule asks (its mitres
# grown by their shares, not to the start size); the full pass grows every
# mitre it can.
while IFS='|' read -r label word least free_kept; do
  printf '%s\ncheck\nwrite wire mitred.w\nquit\n' "$word" > run.do
  if ! "$prog" -nograph board.dsn -nodid -do run.do > output 2>&1 || [ ! -f mitred.w ]; then
    echo "$label: the run failed"; tail -20 output; fail=1; continue
  fi
  measure mitred.w
  within RULED "$least" 1950
  free=$(length_of FREE)
  if [ "$free_kept" = yes ] && [ "$free" != 1976.6 ]; then
    complain "FREE has no rule and no mitre to grow, yet is ${free:-not written} mil, not 1976.6"
  fi
  totals last '*Total Conflicts: 0 *' "the check after the pass finds conflicts"
  rm -f mitred.w
done <<'EOF'
one_pass|miter 1 (bend 60)|1940|yes
full_pass|miter|0|no
EOF
exit $fail
