# Two points, a via at the current point and one more point on the other
# side; undoing the five clicks gives the wiring before the pick back.
write wire before.w
edit_pick 540 500
edit_irt_pt 600 500
edit_irt_pt 600 600
edit_irt_pt 600 600
edit_irt_pt 700 600
write wire r.w
undo
undo
undo
undo
undo
write wire after.w
