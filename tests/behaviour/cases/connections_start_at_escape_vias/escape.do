# Every pad of J1 has its escape wired already, to a via beside it: the
# open connections start at the vias.  Each via stands for its pad, so the
# bus pass takes the pads' connections on and wires the bus from J2 to J1.
report unconnections open.rpt
bus
check
write wire escape.w
quit
