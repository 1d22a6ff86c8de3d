# Four abutting cells form one row: their VDD and GND rails are joined
# through and between the cells, the row's west end to the VDD trunk and
# its east end to the GND trunk.  Every connection of both nets is made,
# the trunk ends included.
proute cell_row (net VDD GND) (component C*)
check
write wire cell_row.w
report unconnected unconnected.rpt
quit
