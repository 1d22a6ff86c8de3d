# The same row where M2 keeps vias apart: the stack at the trunk may not
# stand, and M1 offers no other way, so the row's west end steps up at the
# rail end by a via to M2 and runs there to the trunk, where one via joins
# M2 to M3.
proute cell_row (net VDD GND) (component C*)
write wire apart.w
report unconnected apart.rpt
quit
