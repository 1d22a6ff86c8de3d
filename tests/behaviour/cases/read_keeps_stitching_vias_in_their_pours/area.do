# A via no wire reaches inside an area of its net that the wiring draws on
# B.Cu ties that area to the GND plane: it stays.
check
write wires area.w
quit
