# Both GND pins reach the GND plane on In1.Cu: the wire the file gives
# between them joins what the plane joins already, and goes; the signal
# net's wire stays.
read routes board.rte
write wires after.w
quit
