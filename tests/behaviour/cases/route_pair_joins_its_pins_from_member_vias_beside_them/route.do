# A pair from J1's pins on the top layer to J2's on the bottom, 200 mil
# apart on one line.  The fat wire changes layer 60 mil short of J2's pins,
# so the stretch of it on the bottom layer, cut back to the pins and to the
# member vias about the change, is nothing: the members cannot follow it.
# Their vias stand about the change of layer, moved on along the run to
# where they clear J2's pads, and each member joins its J2 pin straight
# from its via on the bottom layer.  (Before, the member vias stood at the
# members' corners against J2's pads, the pair was given up and P1 went
# out past J1 on its own to change layer there.)
route 1
check
write wire near.w
quit
