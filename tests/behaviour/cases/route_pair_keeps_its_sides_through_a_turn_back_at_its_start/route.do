# A pair from a connector on the top layer to one on the bottom layer
# beside it, whose nets name the bottom connector's pins first; a keepout
# on the top layer begins 50 mil past the top connector's pads.  The fat
# wire's search leaves the top connector the only way its pads let it,
# away from the far end, changes layer and comes straight back along the
# bottom layer: the members swap sides where the path turns back, so the
# member on the right of the first, short run is on the left of the long
# one the pair is laid along.  The pair's sides follow the turn: each
# member leaves its own pin on the top layer, takes its via past the pads
# and runs on the bottom layer beside its partner to its pin there, in
# the first pass.  Before, the side chosen on the first run was kept on
# the long one, the members were laid across each other, the pair was
# given up and each member was routed alone, one above and one below the
# connector.
route 5
check
write wire pair.w
quit
