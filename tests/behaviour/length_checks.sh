# Sourced by the scripts that judge routed lengths from the written wires:
# their scratch folder, the lengths summed from a wires file, and the checks
# on those lengths and on the conflict totals the run printed.  A script
# sets `here` (its own folder) before sourcing this, and `label` where it
# runs several cases, so that each complaint names its case.

fail=0

# start_work TAG: a scratch folder of the script's own, removed on exit; the
# program's temporaries go there too.
start_work() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX") || exit 2
  trap 'rm -rf "$work"' EXIT
  export TMPDIR="$work"
  cd "$work" || exit 2
}

complain() { echo "${label:+$label: }$*"; fail=1; }

# measure WIRES: each net's length in mil, from the paths of the wires file
# alone, one "net length" a line in the file `lengths`.
measure() { awk -f "$here/wire_lengths.awk" "$1" | sort > lengths; }

length_of() { awk -v n="$1" '$1 == n { print $2 }' lengths; }

# within NET LEAST MOST: the net was written and measures inside the window
# (a twentieth of a mil either side for the printed rounding).
within() {
  got=$(length_of "$1")
  if [ -z "$got" ]; then
    complain "$1: no wire written"
  elif ! awk -v g="$got" -v lo="$2" -v hi="$3" 'BEGIN { exit !(g >= lo - 0.05 && g <= hi + 0.05) }'; then
    complain "$1: $got mil, outside $2 .. $3"
  fi
}

# totals first|last PATTERN WHAT: the first or last conflict total the run
# printed to `output` matches the case pattern, else WHAT is the complaint.
totals() {
  if [ "$1" = first ]; then
    line=$(grep 'Total Conflicts:' output | head -1)
  else
    line=$(grep 'Total Conflicts:' output | tail -1)
  fi
  case "$line" in
    $2) ;;
    *) complain "$3: $line" ;;
  esac
}
