# J1's fingers A and B face each other on the board's two sides: a via
# before the one would stand before the other too, so neither is fanned
# and the router reaches both from their own layers.  Finger C faces only
# D, which is on no net, and gets its escape.
fanout
write wire fanned.w
route 2
check
write wire routed.w
quit
