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
work=$(mktemp -d "${TMPDIR:-/tmp}/kvmitres.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
cd "$work" || exit 2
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
fail=0
length_of() { awk -v n="$1" '$1 == n { print $2 }' "$2"; }
# The miter word, the least length RULED may end with, and whether the
# rule-free wire keeps its length: one pass with a 60 mil start size grows
# no mitre of its own, so RULED loses only what its rule asks (its mitres
# grown by their shares, not to the start size); the full pass grows every
# mitre it can.
while IFS='|' read -r name word least free_kept; do
  printf '%s\ncheck\nwrite wire mitred.w\nquit\n' "$word" > run.do
  if ! "$prog" -nograph board.dsn -nodid -do run.do > output 2>&1 || [ ! -f mitred.w ]; then
    echo "$name: the run failed"; tail -20 output; fail=1; continue
  fi
  awk -f "$here/wire_lengths.awk" mitred.w > lengths
  ruled=$(length_of RULED lengths) free=$(length_of FREE lengths)
  if [ -z "$ruled" ] || ! awk -v g="$ruled" -v lo="$least" 'BEGIN { exit !(g <= 1950 && g >= lo) }'; then
    echo "$name: RULED is ${ruled:-not written} mil, not within $least .. 1950"; fail=1
  fi
  if [ "$free_kept" = yes ] && [ "$free" != 1976.6 ]; then
    echo "$name: FREE has no rule and no mitre to grow, yet is ${free:-not written} mil, not 1976.6"; fail=1
  fi
  last=$(grep 'Total Conflicts:' output | tail -1)
  case "$last" in
    *"Total Conflicts: 0 "*) ;;
    *) echo "$name: the check after the pass finds conflicts: $last"; fail=1 ;;
  esac
  rm -f mitred.w
done <<'EOF'
one_pass|miter 1 (bend 60)|1940|yes
full_pass|miter|0|no
EOF
exit $fail
