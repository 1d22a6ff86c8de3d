# What a route by clicks refuses, each leaving the design as it was; an
# aborted route leaves no wiring behind.
fix net VCC
edit_pick 4600 5000
unfix net VCC
grid via 25
edit_pick 5400 5000
edit_irt_pt 6010 5000
edit_irt_pt 6010 5000
edit_abort
write wire aborted.w
