# A signal wire runs on both layers between the row's west end and the VDD
# trunk, across the VDD rail's way: the west end finds no trunk it can
# reach there.  The GND rail's east end still joins the GND trunk.
proute cell_row (net VDD GND) (component C*)
check
write wire cell_row.w
quit
