#!/bin/sh
# A via standing in its own net's SMD pad is what the via_at_smd rule lets
# through, wherever the design file gives the rule: in the structure as a
# word of its own, in (control ...), in the board's, a layer's or a class's
# (rule ...), or as the command in the do file.  The same board with the
# rule in each of these places gives "check" the same count of conflicts,
# and the words thru, fit and via_center_enclosed decide which of the vias
# beside the pads' middles may stay.
#
#   via_in_pad_rule_places.sh <kestrove>
set -u
prog=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/kvviapad.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
cd "$work" || exit 2
# Four pads 1600 by 1000 um on a board of three layers, each with a via of
# its own net: INSIDE's blind via 400 off the pad's middle and wholly inside
# the pad, EDGE's blind via with its centre inside the pad but reaching 100
# past the pad's edge, OVER's blind via with its centre 100 past the edge,
# and THRU's through via wholly inside its pad.  A through via needs
# (thru on); fit asks for the whole via inside the pad, and
# via_center_enclosed (which (fit off) gives outside IC mode) for its centre.
design() {
  cat <<EOF
(pcb board.dsn
  (resolution um 10)
  (unit um)
  (structure
    (layer F.Cu (type signal)$2)
    (layer In1.Cu (type signal))
    (layer B.Cu (type signal))
    (boundary (rect pcb -2000 -2000 14000 2000))
    (via Blind600 Via600)
    (rule (width 200) (clearance 200))
    $1
  )
  (placement
    (component PADS (place U1 0 0 front 0))
  )
  (library
    (image PADS (pin Big 1 0 0) (pin Big 2 4000 0) (pin Big 3 8000 0) (pin Big 4 12000 0))
    (padstack Big (shape (rect F.Cu -800 -500 800 500)) (attach off))
    (padstack Blind600 (shape (circle F.Cu 600)) (shape (circle In1.Cu 600)) (attach off))
    (padstack Via600 (shape (circle F.Cu 600)) (shape (circle In1.Cu 600)) (shape (circle B.Cu 600)) (attach off))
  )
  (network
    (net INSIDE (pins U1-1))
    (net EDGE (pins U1-2))
    (net OVER (pins U1-3))
    (net THRU (pins U1-4))
    $3
  )
  (wiring
    (via Blind600 400 0 (net INSIDE))
    (wire (path F.Cu 200 0 0 400 0) (net INSIDE))
    (via Blind600 4600 0 (net EDGE))
    (wire (path F.Cu 200 4000 0 4600 0) (net EDGE))
    (via Blind600 8900 0 (net OVER))
    (wire (path F.Cu 200 8000 0 8900 0) (net OVER))
    (via Via600 12400 0 (net THRU))
    (wire (path F.Cu 200 12000 0 12400 0) (net THRU))
  )
)
EOF
}
fail=0
row=0
# name | structure entry | F.Cu entry | network entry | do-file line | conflicts
while IFS='|' read -r name structure layer network command want; do
  [ -z "$name" ] && continue
  row=$((row + 1))
  dir=$work/$row
  mkdir "$dir" && cd "$dir" || exit 2
  design "$structure" "$layer" "$network" > board.dsn
  printf '%s\ncheck\nquit\n' "$command" > check.do
  "$prog" -nograph board.dsn -nodid -do check.do > output 2>&1 ||
    { echo "$name: the run failed:"; tail -20 output; fail=1; cd "$work"; continue; }
  got=$(sed -n 's/^# Total Conflicts: \([0-9]*\) .*/\1/p' output | tail -1)
  if [ "$got" != "$want" ]; then
    echo "$name: check counts ${got:-no} conflicts, want $want"
    fail=1
  fi
  cd "$work" || exit 2
done <<'EOF'
no rule|||||4
structure on|(via_at_smd on)||||1
structure via_on_pin|(via_on_pin on)||||1
structure fit|(via_at_smd fit)||||3
structure off after control on|(control (via_at_smd on)) (via_at_smd off)||||4
control on|(control (via_at_smd on))||||1
control fit on|(control (via_at_smd on (fit on)))||||3
control grid, fit off|(control (via_at_smd on (grid on) (fit off)))||||2
control fit off, centre not enclosed|(control (via_at_smd on (fit off (via_center_enclosed off))))||||1
control off after rule on|(rule (via_at_smd on)) (control (via_at_smd off))||||4
board rule on|(rule (via_at_smd on))||||1
board rule thru|(rule (via_at_smd on (thru on)))||||0
board rule thru, fit|(rule (via_at_smd on (thru on) (fit on)))||||2
board rule thru, centre enclosed|(rule (via_at_smd on (thru on) (fit off (via_center_enclosed on))))||||1
board rule off after structure on|(via_at_smd on) (rule (via_at_smd off))||||4
layer rule thru|| (rule (via_at_smd on (thru on)))|||0
class rule thru|||(class ALL INSIDE EDGE OVER THRU (rule (via_at_smd on (thru on))))||0
command on||||via_at_smd on|1
command fit||||via_at_smd fit|3
EOF
[ "$row" -gt 0 ] || { echo "no rows read"; exit 1; }
exit $fail
