# The two-segment route type: each click lays the run to a corner and on
# to the point, the orthogonal run first with "orth_hori" (corner at
# 700 500 going to 800 600) and the diagonal one first with "diag_vert"
# (corner at 900 700 going to 900 775); a click on the target pad U1-2
# closes SIG1.  The automatic type is not offered: the word is refused
# and ends the do file.
edit_route_type two_seg
edit_pick 540 500
edit_irt_pt 800 600
edit_seg_style toggle
edit_irt_pt 900 775
edit_irt_pt 1150 775
check
write wire two.w
edit_route_type auto
edit_irt_pt 900 900
