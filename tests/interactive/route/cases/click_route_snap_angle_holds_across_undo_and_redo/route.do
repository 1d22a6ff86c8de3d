# An angle chosen, undone and chosen again by redo before the first route
# holds for that route: orthogonal, the two-segment type bends at a right
# angle (the corner at 800 500 on the way to 800 600).  Then undoing the
# route and the angle gives the default back: diagonal, the same route
# bends at 45 degrees.
edit_snap_angle ortho
undo
redo
edit_route_type two_seg
edit_pick 540 500
edit_irt_pt 800 600
write wire ortho.w
undo
undo
undo
undo
edit_pick 540 500
edit_irt_pt 800 600
write wire diag.w
