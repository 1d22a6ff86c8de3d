# The same row where the design keeps a via's cut on V1 apart from one on
# V2: a stack cannot honour that, so it is not built, the row's west end is
# left to the router and no via of it stays behind.
proute cell_row (net VDD GND) (component C*)
write wire apart.w
report unconnected apart.rpt
quit
