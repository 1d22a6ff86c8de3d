# GND's plane covers only the right half of GNDP.  R1-1 and the via its
# wire leads to (both read in, the via fixed by its type) stand off the
# plane: their island owes one way to it.  The way goes from the pad, for
# the route passes pass over a connection fixed at both ends: on the fixed
# via it would stand unrouted for good while every pass ran.  Routed from
# the island, the board is complete and the passes stop.
route 5
report unconnections un.rpt
write wires out.w
quit
