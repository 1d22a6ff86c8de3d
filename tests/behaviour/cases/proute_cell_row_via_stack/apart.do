# The same row where M2 keeps vias apart: the stack may not stand, so the
# row's west end is left to the router and no via of it stays behind.
proute cell_row (net VDD GND) (component C*)
write wire apart.w
report unconnected apart.rpt
quit
