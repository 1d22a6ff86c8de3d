# SIG1 by mouse in the routing edit mode: a click on R1-2 picks it, two
# clicks a little off the axes are route points kept to the snap angle and
# the wire grid, a click on U1-2 closes the connection.  The journal holds
# the pick and the route points as their words; two undos take the route
# back to the bare board (the pick and its three points: four commands).
write wire original.w
mode edit
edit_click 540 500
edit_click 800 507
edit_click 803 775
edit_click 1150 775
write wire r.w
undo
undo
undo
undo
write wire u.w
