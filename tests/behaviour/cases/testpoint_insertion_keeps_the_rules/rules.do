# Every net but EXEMPT and BLOCK gets one test point that keeps its rule
# (the board's: the front, a grid of 50, 150 between test points; OWN_GRID
# its own grid of 40, OFFSET a grid offset by 25, BACK the back, BOTH
# either side, WIDE 400 to every other test point).  OFF_GRID's via moves
# onto the grid; SHOVE's nearest grid point is taken by pushing BLOCK's
# wire aside.  CLOSE_A and CLOSE_B run 60 apart: their test points stand
# at least 150 apart.  The written wires and session carry each test
# point with its side; the report lists them, and EXEMPT and BLOCK, wired
# and without one, as failing.  The check after adds no conflict.
check
testpoint
check
report testpoint rules.rpt
write wires (include testpoint) rules.w
write session rules.ses
quit
