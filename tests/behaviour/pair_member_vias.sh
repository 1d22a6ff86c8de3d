#!/bin/sh
# Pairs routed by the case's do file, their member vias judged from the
# written wires: every connection made and no conflict in the check; each
# member of each pair changes layer at one via; the two member vias of a
# pair stand diagonally apart, one via pitch across x and one across y
# (the grid of the pitch about the fat via), and each member's wires meet
# its via on both layers.
#
# With "square=H" the case's round vias are made squares of half side H
# mil first: vias whose pitch is wider than the pair's, so that each member
# steps out onto its via and back onto its line.  Vias that are not round
# need not stand a whole pitch apart across a run: a pair may give the
# distances across x and across y its vias stand apart instead.
#
#   pair_member_vias.sh <kestrove> <case folder> <pitch in mil> [square=H] <pair>...
# where a pair is "P N", the nets of its two members, or "P N DX DY".
set -u
prog=$1
case_dir=$2
pitch=$3
shift 3
square=
case "${1:-}" in square=*) square=${1#square=}; shift ;; esac
here=$(cd "$(dirname "$0")" && pwd)
. "$here/routed_pair_run.sh"
if [ -n "$square" ]; then
  routed_pair_run "$case_dir" pair.dsn pair.w \
    "s/(shape (circle \([A-Z]*\) [0-9]*))/(shape (rect \1 -$square -$square $square $square))/g" \
    "(rect TOP -$square -$square $square $square)"
else
  routed_pair_run "$case_dir" pair.dsn pair.w
fi
for pair in "$@"; do
  set -- $pair
  verdict=$(awk -v a="$1" -v b="$2" -v across_x="${3:-$pitch}" -v across_y="${4:-$pitch}" \
    -f "$here/pair_wires.awk" -f "$here/pair_member_vias.awk" pair.w)
  [ -z "$verdict" ] || { echo "$verdict"; fail=1; }
done
[ $fail = 0 ] || cat pair.w
exit $fail
