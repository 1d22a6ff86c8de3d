# The cells' rails lie on M1; the VDD trunk west of the row lies on M3,
# two cut layers and M2 between.  Nothing keeps the cuts of the two vias
# apart, so a stack of two vias (M1-M2, M2-M3) joins the row's west end to
# the trunk.
proute cell_row (net VDD GND) (component C*)
write wire rails.w
report unconnected unconnected.rpt
quit
