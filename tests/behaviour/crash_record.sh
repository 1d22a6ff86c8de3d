#!/bin/sh
# A crash leaves the fatal-error record with the call stack and ends the run
# with code 11, also after a stack overflow; the record goes to the file the
# user named or to a new private file in the temporary folder, never through
# a link another user could plant.  The command that faults on purpose is
# only in the program built for these cases, never in the user's program.
#   crash_record.sh <program with the fault command> <kestrove> <designs folder>
set -u
prog=$1
user_prog=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kvcrash.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
# What the program writes to the temporary folder (its error logs) goes
# with the rest.
export TMPDIR="$work"
cp "$3"/board.dsn "$work"/
cd "$work" || exit 2
export XDG_CONFIG_HOME="$work/.config"
unset ZOR_DUMP_TO_FILE
fail=0
say() { echo "$*"; fail=1; }

# run <name> <command> [<program>]: runs the command, leaves out.<name> and
# status.<name>
run() {
  echo "$2" | "${3:-$prog}" -nograph board.dsn -nodid > "out.$1" 2>&1
  echo $? > "status.$1"
}
expect_status() {
  [ "$(cat "status.$1")" = "$2" ] || { say "$1: exit status $(cat "status.$1"), expected $2"; cat "out.$1"; }
}
expect_in() {
  grep -qF -- "$3" "$2" || say "$1: '$3' missing from $2"
}

# A stack overflow, the record in the file the user named.
ZOR_DUMP_TO_FILE="$work/named.err" run overflow "crash_test overflow"
expect_status overflow 11
for text in "Fatal-error record for $prog" "Started: " "Current: " "Elapsed:" "Code: 0xC00000FD" "Call Stack:"; do
  expect_in overflow named.err "$text"
done
# The second line names the build the start-up set, the third the program.
sed -n 2p named.err | grep -q '^(Kestrove V.*)$' || say "overflow: no build name in: $(sed -n 2p named.err)"
[ "$(sed -n 3p named.err)" = "Kestrove $(basename "$prog")" ] || say "overflow: no program name in: $(sed -n 3p named.err)"
expect_in overflow out.overflow "An error logfile has been to the file '$work/named.err'."
expect_in overflow out.overflow "Please forward this information to the manufacturer."
[ "$(stat -c %a named.err)" = 600 ] || say "overflow: named.err is not private"

# A write through a null pointer, the record in a new private file.
mkdir tmp
TMPDIR="$work/tmp" run access "crash_test access"
expect_status access 11
set -- tmp/ke*-??????.err
if [ $# != 1 ] || [ ! -f "$1" ]; then
  say "access: no single record in the temporary folder: $(ls tmp)"
else
  expect_in access "$1" "Code: 0xC0000005"
  expect_in access "$1" "Trying to write memory at 0x00000010."
  expect_in access "$1" "Call Stack:"
  # The stack starts at the faulting instruction, not in the handler.
  fault=$(sed -n 's/.*Address: 0x\([0-9A-F]*\).*/\1/p' "$1" | tr A-F a-f)
  top=$(sed -n '/^Call Stack:$/{n;s/ .*//p;}' "$1")
  [ -n "$fault" ] && [ "$top" = "$fault" ] || say "access: the stack starts at $top, the fault is at $fault"
  [ "$(stat -c %a "$1")" = 600 ] || say "access: $1 is not private"
fi

# A named path that is a link is not followed; the report still reaches the user.
echo untouched > target
ln -s "$work/target" planted.err
ZOR_DUMP_TO_FILE="$work/planted.err" run planted "crash_test access"
expect_status planted 11
[ "$(cat target)" = untouched ] || say "planted: the record went through the link"
expect_in planted out.planted "Call Stack:"
if grep -q "An error logfile has been" out.planted; then say "planted: names a record it did not write"; fi

# The user's program has no such command, in the engineering mode too.
ZOR_VIEW_ENGR=1 run refused "crash_test overflow" "$user_prog"
expect_status refused 0
expect_in refused out.refused "Unrecognized command crash_test"
if grep -q "Fatal-error record\|Call Stack" out.refused; then say "refused: the user's program faulted"; fi
exit $fail
