# A key switch turned -25 degrees: its round pad's exact centre is
# (6137.488, 1330.878), the upper end of its oblong pad's axis
# (814.701, 2930.233), both finer than the design's resolution.  LOW passes
# under the round pad and HIGH over the oblong one 0.022 and 0.033 inside
# the clearance of 200 asked; with the centre and the end drawn on the
# nearest unit, both wires stood exactly at the clearance and were clear.
check
report conflicts conflicts.txt
quit
