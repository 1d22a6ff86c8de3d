# The layer a route by clicks goes on (TOP is layer 1, BOTTOM layer 2).
# Before a pick the active layer is chosen freely, rotated with
# wrap-round and shifted.  From the pick on R1-2 (a TOP pad) BOTTOM cannot
# be taken and rotating finds no other layer.  Shifting up from TOP drops
# a via at the route's end (at 540 620 after one run) and the route goes
# on on BOTTOM; there is no enabled layer above BOTTOM.  Undoing the run
# and the shift gives TOP back; with BOTTOM disabled there is nothing to
# rotate to.  An unknown layer name ends the do file.
edit_active_layer BOTTOM
edit_rotate_layer_up
edit_shift_layer_up
edit_shift_layer_down
edit_pick 540 500
edit_active_layer BOTTOM
edit_rotate_layer_down
edit_irt_pt 540 620
edit_shift_layer_up
edit_shift_layer_up
edit_irt_pt 700 620
write wire layers.w
undo
undo
edit_enable_layer BOTTOM off
edit_rotate_layer_up
edit_irt_pt 700 620
write wire top.w
edit_active_layer NOSUCH
edit_irt_pt 700 700
