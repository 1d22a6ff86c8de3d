# No cell is named or selected: the row is made of the four standard cells,
# and the IO pad beside them keeps its rails unjoined: the only open
# connections left are those of the IO pad's pins.
proute cell_row (net VDD GND)
check
write wire cell_row.w
report unconnected unconnected.rpt
quit
