# The rows of fanout_follows_local_layer_directions with two vias, a blind
# one from TOP to IN1 listed first and a through one.  An area over both
# rows gives TOP horizontal, IN1 and IN2 orthogonal and BOTTOM vertical.
# Without the option the area changes nothing: each pad goes one layer
# down, to IN1, by the blind via (six fit).
local_direction layer_panel
local_direction area 530 440 670 560 (horizontal_layer TOP) (orthogonal_layer IN1 IN2) (vertical_layer BOTTOM)
fanout
write wire plain.w
quit
