# VIN is poured at P1.  The wide wire read from the design runs from P1 to
# P3 over P2's pad without ending on it: its copper joins P2, and the read
# counts nothing owed.  The pass lays that net's wiring again narrower,
# from P2 to P3, and P1 is left with its pour alone: the pass's end owes
# that connection again, and the count the run ends on is the one the
# written session reads back with.
route 1
report unconnections after.rpt
write session routed.ses
quit
