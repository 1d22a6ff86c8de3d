# A box over two nets' wires that cross on different layers picks the one
# on the routing layer: SIG2's wire on BOTTOM with BOTTOM active, SIG1's on
# TOP with TOP active; the route tees off the picked wire there.
edit_active_layer BOTTOM
edit_pick 690 490 710 510
edit_irt_pt 700 400
write wire bottom.w
undo
undo
edit_active_layer TOP
edit_pick 690 490 710 510
edit_irt_pt 700 400
write wire top.w
