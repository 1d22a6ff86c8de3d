#!/bin/sh
# A signal ends the run with its termination code: an interrupt with 9, a
# crash with 11 after writing its record with the call stack.
#   signals.sh <kestrove> <designs folder>
set -u
prog=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/kvsig.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
cp "$2"/board.dsn "$work"/
cd "$work" || exit 2
# Crash records land here, not in the shared temporary folder.
export TMPDIR="$work"
export XDG_CONFIG_HOME="$work/.config"
fail=0
for case in "INT 9 interrupted" "SEGV 11 Call.Stack" "TERM 9 interrupted"; do
  set -- $case
  mkfifo in
  "$prog" -nograph board.dsn -nodid < in > out 2>&1 &
  pid=$!
  exec 3> in            # keeps the program waiting for a command
  # A background child starts with SIGINT ignored until the program installs
  # its handlers, so the signal waits for the prompt, not for a fixed time.
  tries=0
  until grep -q "Enter command" out 2>/dev/null || [ $tries -ge 600 ]; do
    sleep 0.1; tries=$((tries + 1))
  done
  kill -"$1" "$pid"
  tries=0
  while kill -0 "$pid" 2>/dev/null && [ $tries -ge 0 ] && [ $tries -lt 300 ]; do
    sleep 0.1; tries=$((tries + 1))
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "SIG$1: the run did not end"
    kill -9 "$pid"
  fi
  wait "$pid"
  status=$?
  exec 3>&-
  if [ "$status" != "$2" ] || ! grep -q "$3" out; then
    echo "SIG$1: exit status $status (expected $2)"
    cat out
    fail=1
  fi
  rm -f in out
done
exit $fail
