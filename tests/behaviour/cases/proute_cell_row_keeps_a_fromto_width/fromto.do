# The row of proute_cell_row_keeps_rail_width, where the designer gives the
# join blocked inside C1 a from-to width of 14: the router routes it round
# the keepout at 14, not at the rails' 20, and the designer's rule keeps it.
# The joins left to the router follow corridors no wider than the rails;
# 20 mil outside them leave room round the keepout.
limit gpath_outside 20
proute cell_row (net VDD GND) (component C*)
check
write wire fromto.w
report unconnected unconnected.rpt
quit
