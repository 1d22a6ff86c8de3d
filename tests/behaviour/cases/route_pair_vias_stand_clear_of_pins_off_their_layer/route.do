# A pair leaves a connector on the top layer for one on the bottom layer
# beside it, and a keepout on the top layer begins 50 mil past the first
# connector's pads: the pair must change layer in that gap.  The fat wire
# is searched from the fat pin over the two pins, which hides the pins
# themselves, so its search changes layer on the fat pin, and the member
# vias would stand on the pads.  The change of layer goes back along the
# fat wire to the first grid line where both member vias clear the pads
# (x 640: the pads' edge is at 620, the clearance 8, half a via 10): the
# members leave their pins on the top layer side by side, each takes its
# own via there, and they run on together on the bottom layer at the
# pair's pitch.  Before, the member vias met the pads, the pair was given
# up, and each member was routed alone, one above and one below the
# connector, apart all the way.
# The clean passes route the pair again the same way.
route 5
clean 2
check
write wire pair.w
quit
