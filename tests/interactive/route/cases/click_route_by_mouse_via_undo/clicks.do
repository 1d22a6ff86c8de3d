# A click by mouse beside the route's current point (a fifth of a mil off,
# within three pixels) is a click on it: a via drops there and the route
# goes on on the bottom layer to U1-2.  Undoing the five commands gives
# the bare board's wires back.
write wire original.w
grid wire 25
mode edit
edit_click 540 500
edit_click 808 507
edit_click 800.2 499.8
edit_click 797 776
edit_click 1151 774
write wire via.w
undo
undo
undo
undo
undo
write wire undone.w
