#!/bin/sh
# Every file kind the program writes and reads again goes the whole round:
# a small board is changed and routed, each kind of the table below is
# written from it, a fresh program reads the file back as a user would (a
# read command, a design switch, a session as the design, a do file), writes
# the same kind again by the same command, and the two files must say the
# same.  Only the lines that name the program's build or the file itself,
# and the history a session keeps of its ancestors, may differ.
#
#   file_readback.sh <kestrove> <fixture folder>
#
# The fixture folder holds board.dsn, marks.mrk (markers) and route.do,
# which changes and routes the board and writes on the way bare.ses, the
# changed board without wiring that the wiring kinds are read back into.
# After it each kind is written to first.<kind>.
set -u
prog=$1
fixture=$(cd "$2" && pwd) || exit 2
work=$(mktemp -d "${TMPDIR:-/tmp}/kvfilereadback.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
export XDG_CONFIG_HOME="$work/.config"
cp "$fixture/board.dsn" "$fixture/marks.mrk" "$work"/
cd "$work" || exit 2

# kind | start of the second run | its commands before the write | the
# write, "%s" standing for the file
kinds=$(cat <<'EOF'
# The wiring read into the board without it, by the read command and by the
# start-up switch.
w|bare.ses|read wire first.w|write wire %s (include testpoint)
dw|bare.ses -w first.dw||write wire %s (include testpoint)
rte|bare.ses|read routes first.rte|write routes %s
rtg|bare.ses|read routes first.rtg|write route_guides %s
# The session started as the design, with its routes or its wiring.
ses|first.ses||write session %s
sesw|first.sesw||write session %s -wire
# Placement and floor plan read into the unchanged board.
plc|board.dsn|read placement first.plc|write placement %s
pln|board.dsn|read floor_plan first.pln|write floor_plan %s
# The rules file is a do file; the colour map has its read.
rul|board.dsn|do first.rul|write rules %s
clr|board.dsn|read colormap first.clr|write colormap %s
# The key bindings are a do file of defkey commands.
keys|board.dsn|do first.keys|write keys %s
EOF
)

{
  cat "$fixture/route.do"
  echo "$kinds" | while IFS='|' read -r kind start reads write; do
    case $kind in ''|'#'*) continue ;; esac
    # shellcheck disable=SC2059
    printf "$write\\n" "first.$kind"
  done
  echo quit
} > route.do
if ! "$prog" -nograph board.dsn -nodid -do route.do -quit > route.out 2>&1; then
  echo "the routing run failed"; tail -20 route.out; exit 1
fi
if grep -q 'ERROR\|WARNING' route.out; then
  echo "the routing run complained"; grep 'ERROR\|WARNING' route.out | head -10; exit 1
fi
grep -q '(via' first.w || { echo "the routed board has no via"; exit 1; }
grep -q '(test_points' first.w || { echo "the routed board has no test point"; exit 1; }

# What may differ between two writes of the same data.  A read may also
# turn a wire round to run on from the wire it joins: each path is written
# with its smaller end first (its point lines joined), and the two ends a
# routes file names for a wire in either order.
normalise() {
  sed -e '/ file created by /d' \
      -e 's/^(session .*/(session/' \
      -e 's/^# Design File: .*/# Design File/' \
      -e '/^ (history$/,/^ )$/d' "$1" |
  awk '
    function flush(    n, p, i, head, tail, first, last, out) {
      if (path == "") return
      n = split(path, p, " ")
      # p[1] "(wire", p[2] "(path", p[3] the layer, p[4] the width, then x y
      # pairs; a closing ")" may end the last number.
      tail = ""
      if (p[n] ~ /\)/) { tail = substr(p[n], index(p[n], ")")); sub(/\).*/, "", p[n]) }
      first = sprintf("%012d %012d", p[5] + 500000000, p[6] + 500000000)
      last = sprintf("%012d %012d", p[n - 1] + 500000000, p[n] + 500000000)
      out = p[1] " " p[2] " " p[3] " " p[4]
      if (last < first) for (i = n - 1; i >= 5; i -= 2) out = out " " p[i] " " p[i + 1]
      else for (i = 5; i < n; i += 2) out = out " " p[i] " " p[i + 1]
      print out tail
      path = ""
    }
    path != "" && /^ *-?[0-9]/ { path = path " " $0; next }
    { flush() }
    /\(wire \(path / { path = $0; if (path ~ /\)/) flush(); next }
    /\(connect \(terminal .*\) \(terminal .*\)\)/ {
      match($0, /\(terminal [^)]*\)/); a = substr($0, RSTART, RLENGTH)
      rest = substr($0, RSTART + RLENGTH); match(rest, /\(terminal [^)]*\)/); b = substr(rest, RSTART, RLENGTH)
      if (b < a) { t = a; a = b; b = t }
      sub(/\(connect .*/, "(connect " a " " b ")"); print; next
    }
    { print }
    END { flush() }'
}

fail=0
while IFS='|' read -r kind start reads write; do
  case $kind in ''|'#'*) continue ;; esac
  first=first.$kind
  [ -f "$first" ] || { echo "$kind: $first was not written"; fail=1; continue; }
  second=second.$kind
  # shellcheck disable=SC2059
  printf "$reads\\n$write\\nquit\\n" "$second" > "$kind.do"
  # shellcheck disable=SC2086
  if ! "$prog" -nograph $start -nodid -do "$kind.do" -quit > "$kind.out" 2>&1; then
    echo "$kind: the run that reads it back failed"; tail -10 "$kind.out"; fail=1; continue
  fi
  # A floor plan read checks the placement again: what the board's parts
  # break there is the check's report, not a complaint of the reader.
  complaints=$(grep 'ERROR\|WARNING' "$kind.out")
  [ "$kind" = pln ] && complaints=$(echo "$complaints" | grep -v '^# <<[A-Z]*:>> Place: Component ')
  if [ -n "$complaints" ]; then
    echo "$kind: reading it back complained"; echo "$complaints" | head -10; fail=1
  fi
  [ -f "$second" ] || { echo "$kind: nothing was written again"; tail -10 "$kind.out"; fail=1; continue; }
  normalise "$first" > "$first.norm"
  normalise "$second" > "$second.norm"
  if ! cmp -s "$first.norm" "$second.norm"; then
    echo "$kind: read back and written again, the file differs:"
    diff "$first.norm" "$second.norm" | head -20
    fail=1
  fi
done <<EOF
$kinds
EOF
exit $fail
