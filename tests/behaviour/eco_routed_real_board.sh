#!/bin/sh
# An engineering change carried over a routed real board: a small board of
# the designs folder, read as a cell design, is changed by a session (a part
# moved, a pin put on a net of its own, routed) and by a changed design file
# (another part moved, a pin taken to a new net). The eco command run over
# the changed design must give what the changed design gives read fresh,
# with the session's work where the change left its objects alone:
# - the placement is the changed design's, but for the part only the session
#   moved, which stands where the session put it;
# - the network is the changed design's (no net_pin_changes are written);
# - the nets whose pins and parts the change left alone keep the session's
#   wiring, wire for wire; a net the change rewired or whose part it moved
#   keeps none (its wires would end where its pins no longer are);
# - the net the session added, which sorts after the base's last net, is
#   reported as new.
# The board's names hold blanks and parentheses in quotes ("Net-(D1-Pad2)"),
# its placements carry part numbers, its images board pins and outlines.
# Skips (77) when the designs folder is absent.
#
#   eco_routed_real_board.sh <kestrove> <designs folder>
set -u
prog=$1
designs=$2
board=pcbench/kitspace_ir_sensor/unrouted.dsn
[ -f "$designs/$board" ] || { echo "no designs folder"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kveco.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
export XDG_CONFIG_HOME="$work/.config"
cd "$work" || exit 2
sed '1s/^(pcb /(IC /' "$designs/$board" > base.dsn
# The change: Q1 moves up, J1-1 leaves net data for a new net zz_sense.
awk '
  /\(place Q1 158000 -120000 front 0/ { sub(/-120000/, "-110000") }
  /\(pins R2-2 Q1-1 J1-1\)/ { sub(/ J1-1/, "") }
  { print }
  /^    \(net "Net-\(J1-Pad2\)"$/ { injoin = 1 }
  injoin && /^    \)$/ { print "    (net zz_sense"; print "      (pins J1-1)"; print "    )"; injoin = 0 }
' base.dsn > changed.dsn
if cmp -s base.dsn changed.dsn || ! grep -q zz_sense changed.dsn || ! grep -q 'place Q1 158000 -110000' changed.dsn; then
  echo "the board is not the one this test changes"; exit 1
fi
printf 'place D1 160000 -45000 front 90\ndefine (net zz_spare (add_pins J1-2))\nroute 3\nclean 1\nwrite session routed.ses\nquit\n' > route.do
printf 'eco routed.ses\nwrite session after.ses\nquit\n' > eco.do
printf 'write session fresh.ses\nquit\n' > fresh.do
"$prog" -nograph -ic base.dsn -nodid -do route.do -quit > route.out 2>&1 || { echo "the routing run failed"; tail -20 route.out; exit 1; }
grep -q '(wire' routed.ses || { echo "nothing was routed"; exit 1; }
"$prog" -nograph -ic changed.dsn -nodid -do eco.do -quit > eco.out 2>&1 || { echo "the eco run failed"; tail -20 eco.out; exit 1; }
"$prog" -nograph -ic changed.dsn -nodid -do fresh.do -quit > fresh.out 2>&1 || { echo "the fresh run failed"; tail -20 fresh.out; exit 1; }
fail=0
if grep -q 'ECO' eco.out; then echo "the eco command failed:"; grep 'ECO' eco.out; fail=1; fi
grep -q '^### Net zz_spare is new in session file$' eco.out || { echo "the session's new net is not reported"; fail=1; }
# "(place NAME ...)" lines of a session, one per part, sorted.
places() { sed -n '/^ (placement/,/^ ) /p' "$1" | grep '(place ' | sed 's/^ *//' | sort; }
places routed.ses > routed.place
places after.ses > after.place
places fresh.ses > fresh.place
[ "$(wc -l < fresh.place)" -eq 5 ] || { echo "the changed design places $(wc -l < fresh.place) parts"; fail=1; }
grep -v '^(place D1 ' fresh.place > want.place
grep '^(place D1 ' routed.place >> want.place
sort -o want.place want.place
grep -q '^(place D1 1600000 -450000 front  *90)' want.place || { echo "the session did not move D1"; fail=1; }
if ! cmp -s want.place after.place; then
  echo "the placement after the eco is not the changed design's with the session's move"
  diff want.place after.place
  fail=1
fi
if grep -q 'net_pin_changes' after.ses; then
  echo "the network after the eco is not the changed design's"
  sed -n '/net_pin_changes/,/^ )/p' after.ses | head -20
  fail=1
fi
# The wires of one net in a session's routes, one path per line.
wires() {
  awk -v net="$2" '
    /^   \(net / { on = (index($0, "(net " net " ") > 0) }
    on && /\(wire / { w = $0; open = 1; next }
    on && open { w = w " " $0; if ($0 ~ /^    \(connect/) { print w; open = 0 } }
  ' "$1" | tr -s ' '
}
for net in '"Net-(D1-Pad2)"' '+5V'; do
  wires routed.ses "$net" > routed.net
  wires after.ses "$net" > after.net
  [ -s routed.net ] || { echo "$net: the session routed nothing to carry"; fail=1; continue; }
  cmp -s routed.net after.net || { echo "$net: the session's wiring was not carried over"; diff routed.net after.net | head; fail=1; }
done
for net in GND data; do
  wires routed.ses "$net" > routed.net
  wires after.ses "$net" > after.net
  [ -s routed.net ] || { echo "$net: the session routed nothing"; fail=1; continue; }
  [ -s after.net ] && { echo "$net: the session's wiring came over though the change moved or rewired the net"; fail=1; }
done
exit $fail
