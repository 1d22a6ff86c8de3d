# SIG1 routed by hand with a 45-degree run at its end.  A pick in the
# middle of that run tees a route off at a new junction there, as on a
# level run; undoing the route point and the pick gives the wiring before
# the pick back.
edit_pick 540 500
edit_irt_pt 800 500
edit_finish
edit_pick 782 500
edit_irt_pt 900 400
write wire before.w
edit_pick 850 450
edit_irt_pt 850 300
write wire r.w
undo
undo
write wire after.w
sh cmp before.w after.w
