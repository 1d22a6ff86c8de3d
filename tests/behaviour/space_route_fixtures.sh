#!/bin/sh
# The space-tile router on the scenario boards of the maze router: each
# board is routed by "spaceroute" alone, and then every connection must be
# made (no unconnections in the status report) and the conflict check must
# find nothing, also after the written wires are read back.  The conflict
# count the last pass prints is the one the check then finds.
#
# Each case folder brings its design file (the one .dsn in it); a word after
# the name is handed to spaceroute (diag4 for boards whose layers have no
# preferred direction).  A count after "=" is the number of conflicts the
# check must find instead of none: a board where the router is known to
# leave copper too close, so that a change in what it leaves is seen; a
# count after "@" behind it is the oracle's, where the two count the
# conflicts a board comes with otherwise.
# With KV_ORACLE naming the oracle, the session file written after routing
# must show it the same: no connection open, the same conflicts, and no
# segment one step long (a count after "~" is the number it must find
# instead, where the router is known to leave them).  A count after "+" is
# the number of connections left open instead of none: a board that keeps a
# pin where no wire may reach it, which no router can join.
#
#   space_route_fixtures.sh <kestrove> <cases folder> <case>[:word][+open][=conflicts[@oracle]][~steps] ...

set -u
prog=$1
cases=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/kvspace.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
# What the program writes to the temporary folder (its error logs) goes
# with the rest.
export TMPDIR="$work"
failed=0
# The last conflict count of the run's output is there and is the one
# expected ($expected, 0 unless the case names one); says what it found
# otherwise.
no_conflicts() {
  last=$(grep 'Total Conflicts' "$1" | tail -n 1)
  case $last in
    *"Total Conflicts: $expected "*) return 0 ;;
  esac
  echo "${last:-no Total Conflicts line in the output}"
  return 1
}
# The conflict line the last pass printed is the check's that follows it:
# nothing changes the wiring between them.
pass_counts_as_check() {
  pass=$(awk '/Total Conflicts/ { last = $0 } /End Pass/ { seen = last } END { print seen }' "$1")
  checked=$(grep 'Total Conflicts' "$1" | tail -n 1)
  [ "$pass" = "$checked" ] && return 0
  echo "the last pass printed: ${pass:-no conflict line}"
  echo "the check printed:     $checked"
  return 1
}
[ $# -gt 0 ] || { echo "no cases given"; exit 2; }
for arg in "$@"; do
  before=$failed
  expected=0
  steps=0
  open=0
  case $arg in
    *~*) steps=${arg##*~}; arg=${arg%~*} ;;
  esac
  case $arg in
    *=*) expected=${arg##*=}; arg=${arg%=*} ;;
  esac
  judged_conflicts=${expected#*@}
  expected=${expected%@*}
  case $arg in
    *+*) open=${arg##*+}; arg=${arg%+*} ;;
  esac
  name=${arg%%:*}
  word=
  [ "$name" = "$arg" ] || word=${arg#*:}
  design=$(ls "$cases/$name"/*.dsn 2>/dev/null | head -n 1)
  [ -n "$design" ] || { echo "$name: no design"; failed=$((failed + 1)); continue; }
  dir="$work/$name${word:+.$word}"
  mkdir "$dir"
  cp "$design" "$dir/board.dsn"
  chmod u+w "$dir/board.dsn"
  printf "spaceroute 2 $word\ncheck\nreport status status.txt\nwrite wire routed.w\nwrite session routed.ses\nquit\n" > "$dir/route.do"
  (cd "$dir" && ZOR_VIEW_ENGR=1 "$prog" -nograph board.dsn -nodid -do route.do > output 2>&1) || {
    echo "$name: the run failed"; cat "$dir/output"; failed=$((failed + 1)); continue; }
  if ! grep -q "Unconnections *= *$open\$" "$dir/status.txt"; then
    echo "$name: connections left unrouted"; grep 'Unconnections' "$dir/status.txt"; failed=$((failed + 1))
  fi
  no_conflicts "$dir/output" || { echo "$name: conflicts after routing"; failed=$((failed + 1)); }
  pass_counts_as_check "$dir/output" || { echo "$name: the pass counts otherwise than the check"; failed=$((failed + 1)); }
  if [ -n "${KV_ORACLE:-}" ]; then
    judged=$(cd "$dir" && "$KV_ORACLE" board.dsn routed.ses 2>&1)
    [ "$(echo "$judged" | head -n 1)" = "unrouted=$open conflicts=$judged_conflicts" ] || {
      echo "$name: the oracle finds otherwise: ${judged:-nothing}"; failed=$((failed + 1)); }
    debris=$(echo "$judged" | sed -n 's/^debris .*one_step_segments=\([0-9]*\).*/\1/p')
    [ "$debris" = "$steps" ] || {
      echo "$name: the oracle finds ${debris:-no count of} one-step segments: $(echo "$judged" | sed -n 2p)"
      failed=$((failed + 1)); }
  fi
  # The wires as written, read back into the board cleared of the wiring
  # it came with (routed again by the pass), are as sound.
  printf 'delete all wires (no_confirm)\nread wire routed.w\ncheck\nreport status again.txt\nquit\n' > "$dir/again.do"
  (cd "$dir" && "$prog" -nograph board.dsn -nodid -do again.do > again 2>&1) || {
    echo "$name: reading the wires back failed"; cat "$dir/again"; failed=$((failed + 1)); continue; }
  grep -q "Unconnections *= *$open\$" "$dir/again.txt" || { echo "$name: read back, connections are open"; failed=$((failed + 1)); }
  no_conflicts "$dir/again" || { echo "$name: read back, conflicts"; failed=$((failed + 1)); }
  [ "$failed" = "$before" ] && echo "$name: routed"
  [ "$failed" = 0 ] || break
done
[ "$failed" = 0 ]
