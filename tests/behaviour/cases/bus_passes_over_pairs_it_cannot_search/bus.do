# Pairs of surface parts one above the other on a board whose pad layer runs
# across the bus: their vertical buses could be searched only on the other
# layer, which the pads do not reach.  The bus pass tries none of them and
# leaves every connection as it found it, so the route after it is the route
# without it.
bus
write wire bus.w
route 5
write wire routed.w
quit
