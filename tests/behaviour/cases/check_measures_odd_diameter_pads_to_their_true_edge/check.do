# Round pads of diameter 1000.1 um and a via of 600.1 um: an odd number of
# steps of 0.1 um, so each edge lies half a step off the grid.  B's wire
# runs 99.95 um from U1's edge and D's 99.95 um from the via's, where 100 is
# asked: both conflict.  C's wire keeps 100.05 um from U2 and E's 100.05 um
# from the via: neither does.  A radius rounded down to the grid measured
# 100 for B and D and missed both.
check
report conflicts
quit
