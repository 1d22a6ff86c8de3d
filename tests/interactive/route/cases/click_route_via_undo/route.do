# Two points, a via at the current point and one more point on the other
# side; undoing the five clicks gives the wiring before the pick back.
write wire before.w
edit_pick 5400 5000
edit_irt_pt 6000 5000
edit_irt_pt 6000 6000
edit_irt_pt 6000 6000
edit_irt_pt 7000 6000
write wire r.w
undo
undo
undo
undo
undo
write wire after.w
