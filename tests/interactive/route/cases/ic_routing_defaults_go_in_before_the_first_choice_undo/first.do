# The example board as an IC layout.  Its defaults go in before the first
# snap angle is taken: undoing that angle gives back the IC default,
# orthogonal rather than the diagonal a board starts with, so the
# two-segment route bends at a right angle (the corner at 800 500 on the
# way to 800 600).  Pin snapping is off, as IC layouts have it; "on" turns
# it on and any other word off.
edit_snap_angle diag
undo
edit_route_type two_seg
edit_pick 540 500
edit_irt_pt 800 600
write wire ortho.w
setup_form pcb_rules
evaluate (@iroute_pin_snap)
edit_pin_snap on
evaluate (@iroute_pin_snap)
edit_pin_snap yes
evaluate (@iroute_pin_snap)
