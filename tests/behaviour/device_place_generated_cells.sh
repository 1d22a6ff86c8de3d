#!/bin/sh
# Device placement judged from the written placement, on generated cells:
# rows of n and p devices, chains of nets between fixed pins on the cell's
# sides.  device_place must end, the violation report find no conflict,
# every device lie in a row that takes its type and orientation, apart from
# its neighbours at their type spacing; the wiring must be shorter than
# after global placement alone, and a second run with the same seed must
# write the same session.  Where the rows also take devices turned by 180,
# rotation is permitted and some device must end turned.  The tune-up
# rounds run alone on a placement made without them must not lengthen the
# wiring and must repeat by seed.
#
#   device_place_generated_cells.sh <kestrove>
set -u
prog=$1
judge_awk="$(cd "$(dirname "$0")" && pwd)/device_place_cell.awk"
work=$(mktemp -d "${TMPDIR:-/tmp}/kvdevplace.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
export TMPDIR="$work"
fail=0

# cell <devices per type> <rows per type> <seed of the netlist> <orientations>
cell() {
  awk -v count="$1" -v rows="$2" -v seed="$3" 'BEGIN {
    # A small linear congruential sequence, the same under every awk.
    state = seed
    width = int(count / rows) * 5 + 8
    print "(ic cell.dsn"
    print "  (resolution um 1000)"
    print "  (unit um)"
    print "  (structure"
    print "    (layer M1 (type signal))"
    print "    (layer M2 (type signal))"
    printf "    (boundary (rect pcb -4 -4 %d %d))\n", width + 4, rows * 12 + 4
    print "    (rule (width 0.2) (clearance 0.2))"
    print "  )"
    print "  (placement"
    print "    (component PIN"
    for (i = 0; i < rows; i++) {
      printf "      (place L%d -2 %d front 0 (lock_type position))\n", i, i * 12 + 4
      printf "      (place R%d %d %d front 0 (lock_type position))\n", i, width + 2, i * 12 + 4
    }
    print "    )"
    # Devices start where the netlist order puts them, crowded at the left.
    print "    (component NMOS"
    for (i = 0; i < count; i++) printf "      (place N%d %d %d front 0)\n", i, i % 7, 4
    print "    )"
    print "    (component PMOS"
    for (i = 0; i < count; i++) printf "      (place P%d %d %d front 0)\n", i, i % 5, 8
    print "    )"
    print "  )"
    print "  (library"
    print "    (image NMOS"
    print "      (property (type n_transistor))"
    print "      (pin pad g 0 0)"
    print "      (pin pad s -1 0)"
    print "      (pin pad d 1 0)"
    print "    )"
    print "    (image PMOS"
    print "      (property (type p_transistor))"
    print "      (pin pad g 0 0)"
    print "      (pin pad s -1.5 0)"
    print "      (pin pad d 1.5 0)"
    print "    )"
    print "    (image PIN"
    print "      (pin pad p 0 0)"
    print "    )"
    print "    (padstack pad"
    print "      (shape (rect M1 -0.2 -0.2 0.2 0.2))"
    print "      (attach off)"
    print "    )"
    print "  )"
    print "  (network"
    # Inverter chains, one per row pair, between the pins at the two sides,
    # in a shuffled order of the devices so that the start is poor.
    for (i = 0; i < count; i++) order[i] = i
    for (i = count - 1; i > 0; i--) {
      state = (state * 1103 + 12345) % 65536
      j = state % (i + 1); t = order[i]; order[i] = order[j]; order[j] = t
    }
    per = int(count / rows)
    for (r = 0; r < rows; r++) {
      prev = sprintf("L%d-p", r)
      for (k = 0; k < per; k++) {
        d = order[r * per + k]
        printf "    (net C%d_%d (pins %s N%d-g P%d-g))\n", r, k, prev, d, d
        prev = sprintf("N%d-d P%d-d", d, d)
      }
      printf "    (net C%d_%d (pins %s R%d-p))\n", r, per, prev, r
    }
    printf "    (net VSS (pins"
    for (i = 0; i < count; i++) printf " N%d-s", i
    print "))"
    printf "    (net VDD (pins"
    for (i = 0; i < count; i++) printf " P%d-s", i
    print "))"
    print "  )"
    print "  (wiring)"
    print ")"
  }' > cell.dsn
  : > rows.do
  width=$(( ($1 / $2) * 5 + 8 ))
  for r in $(seq 0 $(($2 - 1))); do
    printf 'define_row n%d (area 0 %d %d %d.5) (alignment bottom) (allow_type n_transistor) (allow_orient %s)\n' \
      "$r" $((r * 12)) "$width" $((r * 12 + 2)) "$4" >> rows.do
    printf 'define_row p%d (area 0 %d %d %d.5) (alignment top) (allow_type p_transistor) (allow_orient %s)\n' \
      "$r" $((r * 12 + 6)) "$width" $((r * 12 + 8)) "$4" >> rows.do
  done
  cat >> rows.do <<'DO'
define_spacing (type n_transistor n_transistor) (distance 0.5 0)
define_spacing (type p_transistor p_transistor) (distance 0.75 0)
DO
  printf 'n_transistor n_transistor 0.5\np_transistor p_transistor 0.75\n' > spacing.txt
}

# run <name> <do file body>
run() {
  { cat rows.do; printf '%s\n' "$2"; } > "$1.do"
  "$prog" -nograph cell.dsn -nodid -ic -do "$1.do" -quit > "$1.out" 2>&1 ||
    { echo "$1: the run failed:"; tail -20 "$1.out"; fail=1; return 1; }
  # The session names itself on its first line, and its time.
  sed -e 1d -e 's/(created_time [^)]*)/(created_time <time>)/' "$1.ses" > "$1.cmp"
}

# judge <label> <devices per type> <rows per type> <netlist seed> [<orientations>]
judge() {
  label=$1
  orients=${5:-0}
  mkdir "$work/$label" && cd "$work/$label" || exit 2
  cell "$2" "$3" "$4" "$orients"
  permit=""
  [ "$orients" = 0 ] || permit="dlp_set dp_permit_rotate on"
  run gplace "device_gplace
write session gplace.ses" || { cd "$work"; return; }
  for pass in 1 2; do
    run "placed$pass" "dlp_set dp_annealing_seed 1
$permit
device_place
report dlp_violations violate$pass.rpt
write session placed$pass.ses" || { cd "$work"; return; }
    grep -q '^# DLP: Device level placement is done\.$' "placed$pass.out" ||
      { echo "$label: run $pass did not say the placement is done"; fail=1; }
    grep -q '^\*\* No conflicts are found\.           \*\*$' "violate$pass.rpt" ||
      { echo "$label: run $pass reports conflicts:"; cat "violate$pass.rpt"; fail=1; }
  done
  if ! awk -f "$judge_awk" cell.dsn placed1.ses spacing.txt > placed.judged; then
    echo "$label: the placement breaks its rows or spacings:"; cat placed.judged; fail=1
  fi
  global=$(awk -f "$judge_awk" cell.dsn gplace.ses spacing.txt | sed -n 's/^hpwl //p')
  detailed=$(sed -n 's/^hpwl //p' placed.judged)
  echo "$label: wire length $global after device_gplace, $detailed after device_place"
  awk -v g="$global" -v d="$detailed" 'BEGIN { exit !(d + 0 < g + 0) }' ||
    { echo "$label: wire length $detailed after device_place, not below $global after device_gplace"; fail=1; }
  turned=$(sed -n 's/^turned //p' placed.judged)
  [ "$orients" = 0 ] || [ "${turned:-0}" -gt 0 ] ||
    { echo "$label: rotation was permitted but no device ended turned"; fail=1; }
  cmp -s placed1.cmp placed2.cmp ||
    { echo "$label: two runs with one seed wrote different sessions:"; diff placed1.cmp placed2.cmp | head -20; fail=1; }
  tune_up "$label" "$permit"
  cd "$work"
}

# The tune-up rounds alone (device_shift_component) on a placement whose
# detailed placement ran without them: they may only shorten the wiring,
# keep the rows legal, and repeat by seed.
# tune_up <label> <permit line>
tune_up() {
  for pass in 1 2; do
    run "tuned$pass" "dlp_set dp_annealing_seed 1
$2
dlp_set dp_run_simultaneous_swap off
dlp_set dp_run_final_shift off
device_place
write session untuned$pass.ses
device_shift_component
report dlp_violations tuned$pass.rpt
write session tuned$pass.ses" || return
    grep -q '^\*\* No conflicts are found\.           \*\*$' "tuned$pass.rpt" ||
      { echo "$1: tune-up run $pass reports conflicts:"; cat "tuned$pass.rpt"; fail=1; }
  done
  if ! awk -f "$judge_awk" cell.dsn tuned1.ses spacing.txt > tuned.judged; then
    echo "$1: the tuned placement breaks its rows or spacings:"; cat tuned.judged; fail=1
  fi
  before=$(awk -f "$judge_awk" cell.dsn untuned1.ses spacing.txt | sed -n 's/^hpwl //p')
  after=$(sed -n 's/^hpwl //p' tuned.judged)
  echo "$1: wire length $before before the tune-up rounds, $after after them"
  awk -v b="$before" -v a="$after" 'BEGIN { exit !(a + 0 <= b + 0) }' ||
    { echo "$1: wire length $after after the tune-up rounds, above $before before them"; fail=1; }
  cmp -s tuned1.cmp tuned2.cmp ||
    { echo "$1: two tune-ups with one seed wrote different sessions:"; diff tuned1.cmp tuned2.cmp | head -20; fail=1; }
}

judge small 8 1 3
judge two_row_pairs 24 2 11
judge three_row_pairs 45 3 29
judge turned_rows 24 2 11 "0 180"
exit $fail
