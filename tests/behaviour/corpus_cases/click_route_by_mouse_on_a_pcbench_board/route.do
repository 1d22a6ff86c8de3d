# Net-(D1-Pad1) by mouse in the routing edit mode, from D1-1 (at 101130
# -100000) to D2-2 (at 105470 -100000): a click on D1-1 picks it, two
# clicks a little off the axes are route points kept to the snap angle,
# a click on D2-2 closes the connection.  Undoing the four commands gives
# the wiring before the pick back, byte for byte; routed again by the
# same clicks, the check finds one unconnection fewer and no conflict.
# The journal holds the pick and the route points as their words.
check
report status before.rpt
write wire before.w
mode edit
edit_click 101130 -100000
edit_cursor_absolute 101140 -101000
edit_click 101150 -101500
edit_click 105480 -101520
edit_click 105470 -100000
write wire mouse.w
undo
undo
undo
undo
write wire undone.w
sh cmp before.w undone.w
edit_click 101130 -100000
edit_click 101150 -101500
edit_click 105480 -101520
edit_click 105470 -100000
check
report status after.rpt
sh grep Unconnections before.rpt after.rpt
