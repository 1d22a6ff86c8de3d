#!/bin/sh
# Runs a behaviour case on a real board of the shared designs: the case
# folder holds everything run_case.sh wants except the design, which is
# copied in as corpus.dsn from the designs folder.  Without the designs (a
# worktree with nothing beside it) the case is skipped.
#
#   corpus_case.sh <kestrove> <designs folder> <board, relative> <case folder>
#
# With KV_UPDATE_EXPECTED=1 the expected messages and files are written
# back into the case folder.
set -u
prog=$1
designs=$2
board=$3
[ -d "$4" ] || { echo "corpus_case.sh: no case folder $4" >&2; exit 2; }
case_dir=$(cd "$4" && pwd) || exit 2
[ -f "$designs/$board" ] || { echo "no board $designs/$board: skipped"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
copy=$(mktemp -d "${TMPDIR:-/tmp}/kvcorpus.XXXXXX") || exit 2
trap 'rm -rf "$copy"' EXIT
cp -R "$case_dir"/. "$copy"/
cp "$designs/$board" "$copy/corpus.dsn"
sh "$here/run_case.sh" "$prog" "$copy"
status=$?
if [ "${KV_UPDATE_EXPECTED:-}" = 1 ]; then
  cp "$copy/expected" "$case_dir/expected"
  [ -f "$copy/status" ] && cp "$copy/status" "$case_dir/status"
  if [ -d "$copy/files" ]; then
    for f in "$copy"/files/*; do
      [ -e "$f" ] && cp "$f" "$case_dir/files/"
    done
  fi
fi
exit $status
