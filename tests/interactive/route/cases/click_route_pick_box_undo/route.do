# A pick box takes the first object under it in the view's order.  SIG1
# routed by hand and the maze search; a box inside the wire's round start
# over R1-2 takes the pad, not the wire (the pad's connection is made: a
# route would branch off the pad after its wire, and the next pick lets
# it go with nothing drawn).  A box across the first run tees a
# route off it at a new junction; undoing the point and the pick gives
# the wiring before back.
edit_pick 540 500
edit_irt_pt 800 500
edit_finish
write wire before.w
edit_pick 536 498 538 502
edit_pick 650 496 654 504
edit_irt_pt 652 400
write wire r.w
undo
undo
write wire after.w
sh cmp before.w after.w
edit_pick 100 100 120 120
