# The initial passes route on the seeding grids (a 50 mil via grid leaves
# room for two wires between vias); conflict reduction and clean switch to
# the converge grids (the via grid of 25).
grid smart (wire 5) (via 25)
route 3
clean 1
quit
