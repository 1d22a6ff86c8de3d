# The layer a route by clicks starts on follows the picked pad's copper
# that a wire may join.  J2-1 has its TOP copper marked (connect off): the
# route from it runs on BOTTOM, though TOP is the current layer; undoing
# the click and the pick gives the bare board back.  J2-2 has no copper a
# wire may join and is refused.  With TOP unselected a pick on the TOP pad
# R1-2 still routes there, and says that the layer is disabled.
write wire original.w
edit_pick 200 1200
edit_irt_pt 400 1200
write wire bottom.w
undo
undo
write wire undone.w
edit_pick 200 1300
unselect layer TOP
edit_pick 540 500
edit_irt_pt 540 620
write wire unselected.w
