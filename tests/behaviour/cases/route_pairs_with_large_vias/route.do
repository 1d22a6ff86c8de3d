# The pairs of route_pairs_as_pairs with vias of 26 mil: two member vias no
# longer fit side by side across the pair's pitch, so they stand diagonally
# about the fat via, a pitch apart along the run as across it, on the run
# north as at the turn.  The fat wire leaves each connector pair beyond
# an escape channel long enough that the via ahead stays off the pins, and
# P1/N1 still routes as a pair.
route 5
clean 2
check
write wire pairs.w
quit
