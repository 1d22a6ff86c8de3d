# A via that cannot stand at the route's end leads to the legal via sites
# nearby.  With the closest-via choice on (as at start) the route jogs to
# the nearest one: with a via grid of 10, a via at 900 701 is off the grid
# and the route goes on 1 down to 900 700, where the via drops and the
# next click runs on BOTTOM.  Undoing the two clicks gives the wiring of
# before.  With via search on, the sites are offered instead: via_rect
# turned a quarter (20 wide, 60 high) at 460 560 meets R1-1's pad (VCC),
# nothing changes and the user picks a site; 300 300 holds none, 460 620
# does: the route jogs there and drops the turned via.  Undo gives the
# offered sites back, so the same pick routes the same way again; once
# the sites are cancelled that pick finds none and changes nothing.
# Sites offered again go with an abort: after a new pick the same pick
# finds none.
grid via 10
edit_pick 900 775
edit_irt_pt 900 701
write wire drawn.w
edit_add_via via_round_30
edit_irt_pt 1000 700
write wire jogged.w
undo
undo
write wire undone.w
sh cmp drawn.w undone.w
edit_abort
edit_viasearch on
edit_pick 900 775
edit_irt_pt 900 560
edit_irt_pt 460 560
write wire drawn.w
edit_add_rotated_via via_rect
write wire offered.w
sh cmp drawn.w offered.w
edit_select_via_site 300 300
edit_select_via_site 460 620
write wire site.w
edit_irt_pt 300 620
write wire picked.w
undo
undo
write wire back.w
sh cmp drawn.w back.w
edit_select_via_site 460 620
write wire site_again.w
sh cmp site.w site_again.w
undo
edit_cancel_via_site
edit_select_via_site 460 620
write wire cancelled.w
sh cmp drawn.w cancelled.w
edit_add_rotated_via via_rect
edit_abort
write wire aborted.w
edit_pick 900 775
edit_select_via_site 460 620
write wire new_pick.w
sh cmp aborted.w new_pick.w
