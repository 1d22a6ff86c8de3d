# With the closest-via choice off (via search is off at start) the router
# gives no via help: a via that cannot stand where it is asked for is
# refused with why, and the router says it does not search.  With a via
# grid of 10, U1-2's own place (1150 775) may take a via, and only the drop
# finds it off the grid; a route point at 900 701 is off the grid; at
# 460 560 the via turned meets R1-1's pad (VCC).  Each refusal leaves the
# wiring as it was.  A word other than "on" turns the choice off; no word
# is a syntax error and ends the do file.
edit_selectclosestvia on
edit_selectclosestvia no
grid via 10
edit_pick 1150 775
edit_add_via via_rect
edit_abort
edit_pick 900 775
edit_irt_pt 900 701
write wire drawn.w
edit_add_via via_rect
write wire off_grid.w
sh cmp drawn.w off_grid.w
edit_irt_pt 900 560
edit_irt_pt 460 560
write wire drawn.w
edit_add_rotated_via via_rect
write wire violation.w
sh cmp drawn.w violation.w
edit_selectclosestvia
edit_irt_pt 800 700
