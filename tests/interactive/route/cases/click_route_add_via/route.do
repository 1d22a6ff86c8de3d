# "edit_add_via" drops a via at the current point as a click there does:
# at 540 700 the via stands and the route goes on on BOTTOM.  Undoing the
# run and the via leaves the route on TOP at 540 700, where the next
# click goes on; a via at 250 700, 5 from J1-1 (VCC) where the clearance
# is 8, cannot stand there: with the closest-via choice on (as at start)
# the route is cut back to the nearest legal site, 253 700 (no via grid:
# the free space beside the pad, 8 clear of it), and the via drops there
# (before, the jog ran back over the route from 250 700).  A via name that
# does not exist is refused and ends the do file.
edit_pick 540 500
edit_irt_pt 540 700
edit_add_via via_round_30
edit_irt_pt 700 700
write wire via.w
undo
undo
edit_irt_pt 250 700
edit_add_via
write wire refused.w
edit_add_via nosuch
edit_irt_pt 800 700
