# A key switch turned -25 degrees: its round pad's exact centre is
# (6137.488, 1330.878) and its keepout circle's (4984.693, -2324.400), both
# finer than the design's resolution.  COL passes the pad and NEAR the
# keepout 0.08 and 0.09 inside the clearance of 200 asked; cut to whole
# units toward zero, both shapes stood a unit short and both wires were
# clear.  FAR passes the keepout's other side at 200.09 and is clear.
check
report conflicts conflicts.txt
quit
