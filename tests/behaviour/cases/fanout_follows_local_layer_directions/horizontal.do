# An area over both rows where TOP runs horizontal: a wire may leave a pad
# only sideways there.  Beside an inner pad the free space ends at its
# neighbour 10 mil off, so the inner pads are fanned; the two pads at the
# left ends of the rows have free space to their left and are left to the
# router.  At the right ends the vias of their neighbours, escaped before
# them, stand in that space: they are fanned too (T6 finds no room).
local_direction layer_panel
local_direction area 530 440 670 560 (horizontal_layer TOP)
fanout (follow_local_layer_dir)
check
write wire horizontal.w
quit
