# Sourced by the scripts that judge routed pairs: routes the case's design
# by its do file with the program $prog in a scratch folder $work of its
# own (removed when the script ends, the program's temporary files in it), and
# judges what every such case asks: the run ends, writes its wires, makes
# every connection and its last check finds no conflict.  Sets fail (0 or
# 1) and last (the last conflict line); a read-back do file comes along.
# Given a substitution, the case's via padstacks are changed by it first,
# and the design must then hold the mark.
#
#   routed_pair_run <case folder> <design> <wires> [<substitution> <mark>]
routed_pair_run() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/kvpairs.XXXXXX") || exit 2
  trap 'rm -rf "$work"' EXIT
  export TMPDIR="$work"
  cp "$1/$2" "$1/route.do" "$work/" || exit 2
  [ -f "$1/readback.do" ] && { cp "$1/readback.do" "$work/" || exit 2; }
  cd "$work" || exit 2
  if [ -n "${4:-}" ]; then
    sed -e "/(padstack via/$4" "$2" > changed.dsn && mv changed.dsn "$2" || exit 2
    grep -q "$5" "$2" || { echo "the case has no round via to change"; exit 2; }
  fi
  "$prog" -nograph "$2" -nodid -do route.do > output 2>&1 || { echo "the run failed:"; tail -20 output; exit 1; }
  [ -f "$3" ] || { echo "no wires written"; tail -20 output; exit 1; }
  fail=0
  grep -q 'Total Unroutes: 0$' output || { echo "connections left unrouted"; fail=1; }
  last=$(grep 'Total Conflicts:' output | tail -1)
  case "$last" in
    *"Total Conflicts: 0 "*) ;;
    *) echo "the check should find no conflict: $last"; fail=1 ;;
  esac
}
