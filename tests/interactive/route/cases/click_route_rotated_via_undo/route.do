# A rotated via is the via turned a quarter.  Asked for with no via named
# while two vias serve the board, the choice is the user's: nothing
# changes (the rotated via chooser opens).  via_rect is 60 wide and 20
# high; at 460 555 the pad of R1-1 (VCC) ends 25 below its centre, so the
# via stands there upright (10 clear) but not turned (30 high: it meets
# the pad; with the via help off it is only refused, else the route would
# jog on to a legal site).  Turned, it stands at 460 650, where the route
# comes back to the top layer.  Undoing the clicks gives the wiring of
# before the pick.
edit_selectclosestvia off
edit_pick 900 775
write wire before.w
edit_add_rotated_via
write wire asked.w
sh cmp before.w asked.w
edit_irt_pt 900 555
edit_irt_pt 460 555
edit_add_rotated_via via_rect
edit_add_via via_rect
edit_irt_pt 460 650
edit_add_rotated_via via_rect TOP
edit_irt_pt 300 650
write wire rotated.w
undo
undo
undo
undo
undo
undo
undo
undo
write wire undone.w
sh cmp before.w undone.w
edit_add_rotated_via nosuch
edit_irt_pt 800 700
