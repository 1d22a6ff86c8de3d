# Net-(D1-Pad1) by clicks from D1-1 (a 2500 by 2100 pad at 101130
# -100000) towards D2-2 (at 105470 -100000): two route points, a click on
# the current point (a via to B.Cu) and one more point there; undoing the
# five commands gives the wiring before the pick back, byte for byte.
write wire before.w
edit_pick 101130 -100000
edit_irt_pt 103000 -100000
edit_irt_pt 103000 -102000
edit_irt_pt 103000 -102000
edit_irt_pt 104500 -102000
write wire r.w
undo
undo
undo
undo
undo
write wire after.w
sh cmp before.w after.w
# With a via grid of 500 a via at 103100 -101000 is off the grid: with the
# closest-via choice on (as at start) the route jogs to the nearest legal
# site on the grid and the via drops there; the abort takes it all away.
grid via 500
edit_pick 101130 -100000
edit_irt_pt 103100 -101000
edit_irt_pt 103100 -101000
edit_abort
grid via 0
# The maze search finishes the connection from a route point: one
# unconnection fewer.
check
report status before.rpt
edit_pick 101130 -100000
edit_irt_pt 103000 -101000
edit_finish
check
report status after.rpt
sh grep Unconnections before.rpt after.rpt
write wire finished.w
# A keepout over D3-2 walls in the target of Net-(D2-Pad1) from D2-1:
# the finish is refused and the drawn part stays as it was.
define (keepout KD3 (rect F.Cu 111000 -101500 114000 -98500))
edit_pick 108130 -100000
edit_irt_pt 110000 -101000
write wire walled_before.w
edit_finish
write wire walled_after.w
sh cmp walled_before.w walled_after.w
edit_abort
# A pin of a fixed net cannot be routed from.
fix net "Net-(D3-Pad1)"
edit_pick 115130 -100000
