# Wires 250.1 um wide: an odd number of steps of 0.1 um, so each edge lies
# half a step off the grid; 200 um is asked.  B's wire runs 199.95 um from
# U1's square pad, D's round end 199.95 um from it: both conflict.  C's
# wire keeps 200.05 um from U2: no conflict.  F's wire runs 199.9 um from
# E's, both as wide; H's (200 wide) 199.95 um from G's: both conflict.  A
# half width rounded down to the grid measured 200 for B, D and H and 200.1
# for F, and missed all four.
check
report conflicts
quit
