# Following the local directions: the pads at the left ends of the rows
# have free space beside them on TOP and are left to the router.  The
# others find no way off on TOP; below it IN1 and IN2 give no direction,
# and on BOTTOM the space above and below each pad is free where BOTTOM
# runs vertical: those pads escape to BOTTOM, by the through via.
local_direction layer_panel
local_direction area 530 440 670 560 (horizontal_layer TOP) (orthogonal_layer IN1 IN2) (vertical_layer BOTTOM)
fanout (follow_local_layer_dir)
write wire follow.w
quit
