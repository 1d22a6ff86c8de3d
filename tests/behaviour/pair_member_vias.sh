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
# steps out onto its via and back onto its line.
#
#   pair_member_vias.sh <kestrove> <case folder> <pitch in mil> [square=H] <pair>...
# where a pair is "P N", the nets of its two members.
set -u
prog=$1
case_dir=$2
pitch=$3
shift 3
square=
case "${1:-}" in square=*) square=${1#square=}; shift ;; esac
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kvpairvias.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
cp "$case_dir/pair.dsn" "$case_dir/route.do" "$work/" || exit 2
cd "$work" || exit 2
if [ -n "$square" ]; then
  sed -e "/(padstack via/s/(shape (circle \([A-Z]*\) [0-9]*))/(shape (rect \1 -$square -$square $square $square))/g" pair.dsn > sized.dsn &&
    mv sized.dsn pair.dsn || exit 2
  grep -q "(rect TOP -$square -$square $square $square)" pair.dsn || { echo "the case has no round via to square"; exit 2; }
fi
"$prog" -nograph pair.dsn -nodid -do route.do > output 2>&1 || { echo "the run failed:"; tail -20 output; exit 1; }
[ -f pair.w ] || { echo "no wires written"; tail -20 output; exit 1; }
fail=0
grep -q 'Total Unroutes: 0$' output || { echo "connections left unrouted"; fail=1; }
last=$(grep 'Total Conflicts:' output | tail -1)
case "$last" in
  *"Total Conflicts: 0 "*) ;;
  *) echo "the check should find no conflict: $last"; fail=1 ;;
esac
for pair in "$@"; do
  set -- $pair
  verdict=$(awk -v a="$1" -v b="$2" -v pitch="$pitch" -f "$here/pair_wires.awk" -f "$here/pair_member_vias.awk" pair.w)
  [ -z "$verdict" ] || { echo "$verdict"; fail=1; }
done
[ $fail = 0 ] || cat pair.w
exit $fail
