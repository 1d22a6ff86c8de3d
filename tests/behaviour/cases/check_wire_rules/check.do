# A wire longer than the stagger limit (one exactly as long passes), and
# one that strays across its horizontal layer further than the way limit
# allows and turns two right angles, are counted; with no use_layer rule no
# layer is wrong.  Pads narrower than the wire width both ways are too
# small (one only narrow is not), and cannot hold a wire of that width
# centred on the grid.
check (type stagger limit_way use_layer miter pin_too_small off_wire_grid_pin)
# The conflict report names each pin the pin checks marked.
report conflicts (type pin_too_small off_wire_grid_pin)
quit
