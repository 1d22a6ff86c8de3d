# 200 um is asked.  G's arc runs from (1000, 0) through (0, 1000) to
# (-1000, 0): two quarters about (0, 0), 200 um wide.  U1's pad (radius 100)
# stands 73 um off the middle of the first quarter, outside the curve: a
# conflict.  U2's pad lies inside the curve, 400 um clear of it and 124 um
# from the second chord: none.  K's arc has its three points on a line, so
# it names no circle: a warning, and its straight pieces run over U3's pad.
# The wires file holds G as two quarter arcs (the arc was refused by the
# writer before).
# The load's routed length takes G's arc along its curve (3141.6), not along
# its two chords (2828.4), and K's straight pieces as they are (1414.2).
check
report conflicts
write wires arc.w
quit
