# SIG1 routed by hand and the maze search; a pick in the middle of its
# first run tees a route off at a new junction there.  Undoing the route
# point and the pick gives the wiring before the pick back.
edit_pick 540 500
edit_irt_pt 800 500
edit_finish
write wire before.w
edit_pick 700 502
edit_irt_pt 700 600
write wire r.w
undo
undo
write wire after.w
sh cmp before.w after.w
# A pick on the bend splits the wire between its two runs.
edit_pick 782 500
edit_irt_pt 900 400
write wire bend.w
