# The same rows on a board of two routing layers: there the escapes stay
# straight, and the six pads between the straight ones are left unfanned.
fanout
check
write wire fanned_two_layers.w
quit
