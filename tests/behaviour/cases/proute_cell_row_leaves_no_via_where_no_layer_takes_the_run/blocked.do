# The row of the via-stack case where M2 keeps vias apart, with a wire of
# another net across the row's west end on M1 and on M2: no layer takes
# the run to the trunk, so the via tried at the rail end goes again and
# the row's west end is left to the router as it was.
proute cell_row (net VDD GND) (component C*)
write wire blocked.w
report unconnected blocked.rpt
quit
