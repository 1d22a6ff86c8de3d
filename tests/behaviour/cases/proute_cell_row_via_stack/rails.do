# The cells' rails lie on M1; the VDD trunk west of the row lies on M3 with
# M2 between, where vias may stand on each other.  The row's west end runs
# on M1 to the trunk and a stack of two vias (M1-M2, M2-M3) at the trunk's
# centre line joins it; the GND trunk on M1 east of the row is met on M1.
proute cell_row (net VDD GND) (component C*)
check
write wire rails.w
report unconnected unconnected.rpt
quit
