#!/bin/sh
# The copper comparison the read-back checks rely on: two wires files whose
# paths lay the same copper compare equal however the paths are cut or
# turned, and copper that is missing, moved or on another net does not.
#
#   wiring_copper_test.sh <wiring_copper.awk>
set -u
copper=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/kvcopper.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
fail=0
wire() { printf '(wire (path %s %s %s) (net %s))\n' "$1" "$2" "$3" "$4"; }
# Each case: name, expected (same|differs), first file's paths, second's.
check() {
  name=$1 expect=$2
  printf '%b' "$3" > "$work/a.w"
  printf '%b' "$4" > "$work/b.w"
  awk -f "$copper" "$work/a.w" | sort > "$work/a.c"
  awk -f "$copper" "$work/b.w" | sort > "$work/b.c"
  if cmp -s "$work/a.c" "$work/b.c"; then got=same; else got=differs; fi
  if [ "$got" != "$expect" ]; then
    echo "$name: expected $expect, got $got"
    diff "$work/a.c" "$work/b.c"
    fail=1
  fi
}
whole=$(wire TOP 10 "0 0 0 300" A)
check "cut where it passes over a pad" same "$whole\n" "$(wire TOP 10 "0 0 0 120" A)\n$(wire TOP 10 "0 120 0 300" A)\n"
check "run the other way round" same "$whole\n" "$(wire TOP 10 "0 300 0 0" A)\n"
check "cut at a corner of another path" same \
  "$whole\n$(wire TOP 10 "0 150 100 150" A)\n" \
  "$(wire TOP 10 "0 300 0 150" A)\n$(wire TOP 10 "0 0 0 150" A)\n$(wire TOP 10 "100 150 0 150" A)\n"
check "diagonal cut in three" same "$(wire TOP 10 "0 0 300 300" A)\n" \
  "$(wire TOP 10 "0 0 100 100" A)\n$(wire TOP 10 "200 200 100 100" A)\n$(wire TOP 10 "200 200 300 300" A)\n"
check "overlapping pieces" same "$whole\n" "$(wire TOP 10 "0 0 0 200" A)\n$(wire TOP 10 "0 100 0 300" A)\n"
check "a gap left" differs "$whole\n" "$(wire TOP 10 "0 0 0 120" A)\n$(wire TOP 10 "0 130 0 300" A)\n"
check "shorter" differs "$whole\n" "$(wire TOP 10 "0 0 0 290" A)\n"
check "moved aside" differs "$whole\n" "$(wire TOP 10 "10 0 10 300" A)\n"
check "another layer" differs "$whole\n" "$(wire BOTTOM 10 "0 0 0 300" A)\n"
check "another width" differs "$whole\n" "$(wire TOP 12 "0 0 0 300" A)\n"
check "another net" differs "$whole\n" "$(wire TOP 10 "0 0 0 300" B)\n"
check "parallel lines stay apart" differs "$(wire TOP 10 "0 0 0 100" A)\n$(wire TOP 10 "10 100 10 300" A)\n" \
  "$(wire TOP 10 "0 0 0 300" A)\n"
exit $fail
