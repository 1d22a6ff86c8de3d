#!/bin/sh
# The conflict check on a design as it comes, wiring and all, counts what
# the oracle finds in the session file the run writes: the check and the
# reader of written files count the same pairs.
#
#   check_counts_as_oracle.sh <kestrove> <kv_oracle> <design> ...

set -u
prog=$1
oracle=$2
shift 2
[ $# -gt 0 ] || { echo "no designs given"; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kvoraclecheck.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
failed=0
for design in "$@"; do
  name=$(basename "$design" .dsn)
  dir="$work/$name"
  mkdir "$dir"
  cp "$design" "$dir/board.dsn"
  chmod u+w "$dir/board.dsn"
  printf 'check\nwrite session checked.ses\nquit\n' > "$dir/check.do"
  (cd "$dir" && "$prog" -nograph board.dsn -nodid -do check.do > output 2>&1) || {
    echo "$name: the run failed"; cat "$dir/output"; failed=$((failed + 1)); continue; }
  counted=$(grep 'Total Conflicts' "$dir/output" | tail -n 1 | sed -n 's/.*Total Conflicts: \([0-9]*\) .*/\1/p')
  judged=$(cd "$dir" && "$oracle" board.dsn checked.ses 2>&1 | sed -n 's/^unrouted=[0-9]* conflicts=\([0-9]*\)$/\1/p')
  if [ -z "$counted" ] || [ "$counted" != "$judged" ]; then
    echo "$name: the check counts ${counted:-nothing}, the oracle ${judged:-nothing}"
    failed=$((failed + 1))
  else
    echo "$name: $counted conflicts"
  fi
done
[ "$failed" = 0 ]
