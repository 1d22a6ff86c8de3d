# SIG1 by mouse in the routing edit mode: a click on R1-2 picks it, two
# clicks off the axes and off the 25 mil wire grid are route points kept
# to the snap angle and the grid, a click on U1-2 closes the connection.
# The pointer's moves between clicks draw the rubber band and record
# nothing.  The journal holds the pick and the route points as their
# words; four undos (the pick and its three points) give the bare board
# back.
write wire original.w
grid wire 25
mode edit
edit_click 540 500
edit_cursor_absolute 700 520
edit_click 808 507
edit_cursor_absolute 790 700
edit_click 797 776
edit_click 1151 774
write wire r.w
undo
undo
undo
undo
write wire u.w
