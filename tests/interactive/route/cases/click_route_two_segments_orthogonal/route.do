# The snap angle a do file chooses before its first route holds for that
# route: orthogonal, the two-segment type bends at a right angle (the
# corner at 800 500 on the way to 800 600), with no diagonal run.
edit_snap_angle ortho
edit_route_type two_seg
edit_pick 540 500
edit_irt_pt 800 600
write wire ortho.w
