# Unrouted, the smart grids seed: the wire grid as given and a via grid
# with room for two wires between vias (a 6 mil clearance, two 6 mil via
# clearances, two 6 mil wires and a 20 mil via: 50 mil, a multiple of 25).
grid smart (wire 5) (via 25)
# A via grid for all vias ends the smart via grid first; the wire grid
# stays smart until a wire grid for all layers ends it too.
grid via 30
grid wire 4
route 1
# Routed past half, the smart grids go straight to the converge grids: the
# via grid of 22 becomes 25, the next multiple of the wire grid.
grid smart (wire 5) (via 22)
quit
