# U1 has sixteen pads on each side.  ACROSS runs from J1 to J2 just
# above U1's top row; UP leaves the row's eighth pad for J3 above it.
# Without guides ACROSS takes the straight line through the room beside
# the row; with them the first passes keep that strip free, so ACROSS
# runs above it, while UP, a connection of the row's own pad, crosses it.
set smd_guides 0
route 3
write wire without.w
delete all wires (no_confirm)
set smd_guides 15
route 3
write wire with.w
quit
