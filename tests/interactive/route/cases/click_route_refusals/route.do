# What a route by clicks refuses, each leaving the design as it was; an
# aborted route leaves no wiring behind.
fix net VCC
edit_pick 460 500
unfix net VCC
# A via asked for off the via grid (a click on the route's end at 601 500)
# is no refusal while the closest-via choice is on: the route jogs onto
# the grid and the via drops there.
grid via 25
edit_pick 540 500
edit_irt_pt 601 500
edit_irt_pt 601 500
edit_abort
write wire aborted.w
