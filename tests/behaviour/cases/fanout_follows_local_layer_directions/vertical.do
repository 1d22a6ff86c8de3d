# The rows of fanout_bends_escapes_along_fine_pitch_rows (two rows of six
# pads 20 mil apart on TOP, each pad on a net to a header beyond its row),
# with the layers' directions taken from the layer panel and an area over
# the upper row where TOP runs vertical.  Following the local directions,
# each pad of the upper row has free space straight up out of the part, the
# way TOP runs there: it needs no escape via and is left to the router.
# The lower row lies outside the area and is fanned as without the option.
local_direction layer_panel
local_direction area 540 540 660 600 (vertical_layer TOP)
fanout (follow_local_layer_dir)
check
write wire vertical.w
quit
