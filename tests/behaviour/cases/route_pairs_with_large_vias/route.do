# The pairs of route_pairs_as_pairs with vias of 26 mil: two member vias no
# longer fit side by side across the pair's pitch, so one stands a via
# pitch ahead of the other.  The fat wire leaves each connector pair beyond
# an escape channel long enough that the via ahead stays off the pins, and
# P1/N1 still routes as a pair.
route 5
clean 2
check
write wire pairs.w
quit
