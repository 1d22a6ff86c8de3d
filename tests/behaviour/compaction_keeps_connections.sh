#!/bin/sh
# Each compaction command acts on a routed board and leaves its wiring
# whole: the board is routed once, then every run starts from the routed
# session, compacts it one way, checks it and writes its session.  The
# oracle reads each written session: the same connections are open as on
# the routed board (none) and nothing conflicts; the program's own check
# after the moves finds no conflict either.  Each run must have moved
# components, an alignment must move its members alike, and an alignment
# forgotten must leave the result of a run that never had it.
#
#   compaction_keeps_connections.sh <kestrove> <kv_oracle> <design>

set -u
prog=$1
oracle=$2
design=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/kvcompactwhole.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
cp "$design" "$work/board.dsn" && chmod u+w "$work/board.dsn" || exit 2
cd "$work" || exit 2
failed=0
fail() {
  echo "$1"
  failed=$((failed + 1))
}

# The places of the session's components, "name x y" a line.
places() {
  awk '$1 == "(place" { print $2, $3, $4 }' "$1"
}

# The oracle's verdict on a written session, with every open connection.
judged() {
  "$oracle" board.dsn "$1" --list 2>&1 | grep -v '^conflict\|^fixed_conflict\|^debris\|^fixed_conflicts'
}

printf 'route 10\nclean 1\ncheck\nwrite session routed.ses\nquit\n' > route.do
"$prog" -nograph board.dsn -nodid -do route.do > route.out 2>&1 || {
  echo "the route run failed"; cat route.out; exit 1; }
judged routed.ses > routed.judged
grep -q '^unrouted=0 conflicts=0$' routed.judged || {
  echo "the board does not route whole: $(head -n 1 routed.judged)"; exit 1; }

# name, then the command lines of the run
runs='plain|pre_route_compaction (design_size variable) (direction H)
fixed|pre_route_compaction
fixed_twice_aligned|define (align_component U1 U2 (direction vertical));pre_route_compaction 2 (direction VH)
aligned|define (align_component U1 U5 (direction vertical));pre_route_compaction (design_size variable) (direction H)
forgotten|define (align_component U1 U5 (direction vertical));forget align_component U5 (direction all);pre_route_compaction (design_size variable) (direction H)
shrunk_then_widened|pre_route_compaction (design_size variable) (direction HV);pre_route_compaction (design_size variable) (x_change 10 percent) (direction H)'

echo "$runs" | while IFS='|' read -r name lines; do
  printf '%s\ncheck\nwrite session %s.ses\nquit\n' "$(echo "$lines" | tr ';' '\n')" "$name" > "$name.do"
  "$prog" -nograph routed.ses -nodid -do "$name.do" > "$name.out" 2>&1 || { echo "$name: the run failed"; exit 1; }
done || { cat ./*.out; exit 1; }
# Compaction right after the route that finished the board, in one run.
runs="$runs
after_route|"
printf 'route 10\npre_route_compaction (design_size variable)\ncheck\nwrite session after_route.ses\nquit\n' > after_route.do
"$prog" -nograph board.dsn -nodid -do after_route.do > after_route.out 2>&1 || {
  echo "after_route: the run failed"; cat after_route.out; exit 1; }

for name in $(echo "$runs" | cut -d'|' -f1); do
  [ -f "$name.ses" ] || { fail "$name: no session written"; continue; }
  grep -q 'Number of moved component = [1-9]' "$name.out" || fail "$name: no component moved"
  places routed.ses > routed.places
  places "$name.ses" > "$name.places"
  cmp -s routed.places "$name.places" && fail "$name: the session keeps every component where it was"
  checked=$(grep 'Total Conflicts' "$name.out" | tail -n 1 | sed -n 's/.*Total Conflicts: \([0-9]*\) .*/\1/p')
  [ "$checked" = 0 ] || fail "$name: the check after compaction counts ${checked:-nothing} conflicts"
  judged "$name.ses" > "$name.judged"
  cmp -s routed.judged "$name.judged" || {
    fail "$name: the oracle judges the written wiring otherwise than the routed board's"
    diff routed.judged "$name.judged"
  }
done

# Aligned members move by one offset; the others of that run are free.
offset() {
  awk -v c="$2" 'NR == FNR { x[$1] = $2; next } $1 == c { print $2 - x[$1] }' routed.places "$1.places"
}
if [ -f aligned.places ] && [ -f plain.places ]; then
  [ "$(offset aligned U1)" = "$(offset aligned U5)" ] ||
    fail "aligned: U1 moves by $(offset aligned U1), U5 by $(offset aligned U5)"
  [ "$(offset plain U1)" != "$(offset plain U5)" ] ||
    fail "plain: U1 and U5 move alike without an alignment, so the aligned run shows nothing"
fi
if [ -f forgotten.places ] && [ -f plain.places ]; then
  cmp -s plain.places forgotten.places || {
    fail "forgotten: the alignment still holds after it was forgotten"
    diff plain.places forgotten.places
  }
fi
[ "$failed" = 0 ] && echo "every compaction run keeps the routed connections"
[ "$failed" = 0 ]
