#!/bin/sh
# Runs one behaviour case as a user meets it: kestrove in a scratch copy of
# the case folder, with the case's arguments and standard input; the exit
# status, the messages and the files written are compared with the expected
# ones beside the case.
#
#   run_case.sh <kestrove> <case folder> [<on_terminal helper>]
#
# A case folder holds:
#   args       the command line (one line, split by the shell)
#   stdin      optional: fed to standard input (else nothing)
#   status     the expected exit status (default 0)
#   expected   the expected standard output and error, merged, after the
#              lines that change from run to run are normalised
#   env        optional: VAR=value lines set for the run
#   terminal   optional: stdin is typed at a terminal (with the helper), so
#              that questions are asked and the lines answer them, as a
#              user at a terminal meets them; otherwise the run is a batch run
#   files/     optional: files that the run must write, compared after the
#              same normalisation
#   absent     optional: file name patterns that the run must not write
#   then_args  optional: the command line of a second run in the same folder
#              after the first (with no standard input), so that a file the
#              first run writes is read back by a fresh program; its
#              messages follow the first run's, and the status is the first
#              failing run's
#   tools/bin/qvd_root  optional: the folder is an install tree; the program
#              runs from a link to it beside that mark, so that its
#              start-up finds the tree (its configuration and contexts)
# With KV_UPDATE_EXPECTED=1 the run writes "expected" (and "status") instead.
# The designs of tests/behaviour/designs are there too.
set -u
prog=$1
# A case folder that does not exist must stop the run here: an empty
# case_dir would copy the whole file system into the scratch folder.
[ -d "$2" ] || { echo "run_case.sh: no case folder $2" >&2; exit 2; }
case_dir=$(cd "$2" && pwd) || exit 2
[ -n "$case_dir" ] || exit 2
here=$(cd "$(dirname "$0")" && pwd)
case $prog in
  /*) ;;
  */*) prog=$(cd "$(dirname "$prog")" && pwd)/$(basename "$prog") ;;
esac
work=$(mktemp -d "${TMPDIR:-/tmp}/kvcase.XXXXXX") || exit 2
# The program's temporary files (its error logs) go to a folder of the case,
# apart from the files the case compares.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kvcasetmp.XXXXXX") || { rmdir "$work"; exit 2; }
trap 'rm -rf "$work" "$scratch"' EXIT
export TMPDIR="$scratch"
# The shared designs first, so that a case may bring its own.
cp -R "$here"/designs/. "$work"/
cp -R "$case_dir"/. "$work"/
rm -rf "$work/files"
cd "$work" || exit 2
if [ -f env ]; then
  while IFS= read -r line; do
    [ -n "$line" ] && export "$line"
  done < env
fi
export XDG_CONFIG_HOME="$work/.config"
if [ -f tools/bin/qvd_root ]; then
  ln -s "$prog" tools/bin/kestrove || exit 2
  prog="$work/tools/bin/kestrove"
fi
args=$(cat args)
if [ -f terminal ]; then
  [ $# -ge 3 ] || { echo "a terminal case needs the on_terminal helper"; exit 2; }
  eval "\"$3\" stdin \"$prog\" $args" < /dev/null > output.raw 2>&1
elif [ -f stdin ]; then
  eval "\"$prog\" $args" < stdin > output.raw 2>&1
else
  eval "\"$prog\" $args" < /dev/null > output.raw 2>&1
fi
status=$?
if [ -f then_args ]; then
  then_args=$(cat then_args)
  eval "\"$prog\" $then_args" < /dev/null >> output.raw 2>&1
  then_status=$?
  [ "$status" = 0 ] && status=$then_status
fi
want_status=0
[ -f status ] && want_status=$(cat status)
# Lines that differ from build to build and run to run.
normalise() {
  sed -e 's/^\(# \)\{0,1\}Kestrove V[0-9.]* made .* at [0-9:]*$/\1Kestrove V<version>/' \
      -e 's/created by Kestrove V[0-9.]* made .* at [0-9:]*$/created by Kestrove V<version>/' \
      -e 's/^# Running on: .*/# Running on: <platform>/' \
      -e 's/[0-9]\{10\}\.did/<stamp>.did/g' \
      -e 's/^# Wiring Statistics -* .*/# Wiring Statistics <time>/' \
      -e 's/# Current time = .*/# Current time = <time>/' \
      -e 's/(created_time [A-Z][a-z]* *[0-9]* [0-9]* : [0-9]* : [0-9]* [0-9]*)/(created_time <time>)/' \
      -e 's/Cpu Time = [0-9:]*  Elapsed Time = [0-9:]*/Cpu Time = <time>  Elapsed Time = <time>/' \
      -e 's/Overall Routing Time: *[0-9:]*/Overall Routing Time: <time>/' \
      -e 's/[0-9][0-9.e+-]* elapsed seconds, [0-9][0-9.e+-]* CPU seconds/<time> elapsed seconds, <time> CPU seconds/' \
      -e 's/^# Overall Placement Time: *[0-9:]*/# Overall Placement Time: <time>/' \
      -e '/^# Overall Gate-pin Swap Time:/d' \
      -e 's/^Start  Time: .*/Start  Time: <time>/' \
      -e 's/^Report Time: .*/Report Time: <time>/' \
      -e 's/|  *[0-9]*:[0-9][0-9]:[0-9][0-9]|  *[0-9]*:[0-9][0-9]:[0-9][0-9]|$/|  <time>|  <time>|/' \
      -e 's/^\(| .\{22\}| *[0-9]*  \)| [0-9][0-9]:[0-9][0-9]:[0-9][0-9] |/\1| <time>   |/' \
      -e 's/^\(## net .* wire \)0x[0-9a-f]*\( [a-z]*\)$/\1<address>\2/' \
      -e 's/^\*|DATE ".*"$/*|DATE "<time>"/' \
      -e 's/^\( *(property [A-Za-z]* time \)[0-9]*)$/\1<time>)/' \
      -e 's/^\*|VERSION ".*"$/*|VERSION "<version>"/' \
      -e 's/kestrove-run\.[A-Za-z0-9]\{6\}/kestrove-run.<id>/g' \
      -e "s#$work#<work>#g" "$1"
}
normalise output.raw > output
if [ "${KV_UPDATE_EXPECTED:-}" = 1 ]; then
  # Writing the expected messages of a new case; review them before committing.
  cp output "$case_dir/expected"
  # A status file already there is rewritten even with 0, so a stale
  # status of an earlier failed run does not survive the update.
  if [ "$status" != 0 ] || [ -f "$case_dir/status" ]; then echo "$status" > "$case_dir/status"; fi
  if [ -d "$case_dir/files" ]; then
    # An empty files/ leaves the pattern unexpanded; it names no file.
    for f in "$case_dir"/files/*; do
      [ -e "$f" ] || continue
      normalise "$(basename "$f")" > "$f"
    done
  fi
  exit 0
fi
fail=0
if [ "$status" != "$want_status" ]; then
  echo "exit status $status, expected $want_status"
  fail=1
fi
if ! diff -u expected output; then
  echo "--- messages differ (expected vs. actual above)"
  fail=1
fi
if [ -d "$case_dir/files" ]; then
  for f in "$case_dir"/files/*; do
    [ -e "$f" ] || continue
    name=$(basename "$f")
    if [ ! -f "$name" ]; then
      echo "--- file $name was not written"
      fail=1
    elif ! normalise "$name" | cmp -s "$f" -; then
      echo "--- written file $name differs:"
      normalise "$name" | diff -u "$f" - | head -40
      fail=1
    fi
  done
fi
if [ -f "$case_dir/absent" ]; then
  while IFS= read -r pattern; do
    for f in $pattern; do
      [ -e "$f" ] && { echo "--- $f must not be written"; fail=1; }
    done
  done < "$case_dir/absent"
fi
exit $fail
