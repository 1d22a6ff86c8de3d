#!/bin/sh
# The corner words and the criticize word on real boards that routing has
# just finished: each leaves no more conflicts, no more unconnections, no
# more vias and no longer wiring than the routing left, by the status report
# before and after, also when the pass runs one stage alone (slanting the
# jogs, mitring the pin exits), which leaves the junctions of the wires in
# place.  The words that cut every corner ("miter", "recorner") must also
# shorten the wiring: routing leaves right-angle corners on every board.
#
#   corner_words_on_routed_boards.sh <kestrove> <designs folder>
#
# Exits 77 (skipped) when the designs folder is absent, as the shared boards
# may be.
set -u
prog=$1
designs=$2
[ -d "$designs" ] || { echo "no designs folder $designs: skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kvcorners.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
cd "$work" || exit 2

# One figure of a status report: conflicts, unconnections, vias, length.
figure() {
  case $1 in
    conflicts) sed -n 's/^ *Conflicts= *\([0-9]*\).*/\1/p' "$2" ;;
    unconnections) sed -n 's/.*Unconnections *= *\([0-9]*\).*/\1/p' "$2" ;;
    vias) sed -n 's/.*Total Vias=\([0-9]*\).*/\1/p' "$2" ;;
    length) sed -n 's/^ *Routed length= *\([0-9.]*\).*/\1/p' "$2" ;;
  esac | head -1
}

fail=0
# Boards: one routed clean, one the routing leaves conflicts on (the words
# must not add to them), one with SMD pads whose exits get mitred.
for board in pcbench/boards_shift-register-demo-v2/unrouted.dsn \
             pcbench/Hardware_Playground_nrf52832_coin/unrouted.dsn \
             kicad_demos/pic_programmer.dsn; do
  [ -f "$designs/$board" ] || { echo "no board $board: skipped"; exit 77; }
  cp "$designs/$board" board.dsn
  chmod u+w board.dsn
  while IFS='|' read -r name words shortens; do
    printf 'route 25\nclean 2\ncheck\nreport status before.rpt\n%b\ncheck\nreport status after.rpt\nquit\n' "$words" > run.do
    if ! "$prog" -nograph board.dsn -nodid -do run.do > output 2>&1 || [ ! -f after.rpt ]; then
      echo "$board, $name: the run failed"; tail -20 output; fail=1; continue
    fi
    for f in conflicts unconnections vias length; do
      b=$(figure $f before.rpt) a=$(figure $f after.rpt)
      if [ -z "$b" ] || [ -z "$a" ]; then
        echo "$board, $name: no $f figure in the status reports"; fail=1
      elif ! awk -v a="$a" -v b="$b" 'BEGIN { exit !(a <= b) }'; then
        echo "$board, $name: $f went from $b to $a"; fail=1
      fi
    done
    b=$(figure length before.rpt) a=$(figure length after.rpt)
    if [ "$shortens" = yes ] && ! awk -v a="$a" -v b="$b" 'BEGIN { exit !(a < b) }'; then
      echo "$board, $name: the wiring is no shorter ($b before, $a after)"; fail=1
    fi
    rm -f before.rpt after.rpt
  done <<'EOF'
miter|miter|yes
recorner|recorner|yes
critic|criticize|no
all three|miter\nrecorner\ncriticize|yes
slant stage alone|miter 1 (slant 100)|no
pin stage alone|miter 1 (pin 100)|no
EOF
done
exit $fail
