# A and C have their pads on M1, B and D on M3.  To-layers without
# from-layers leave no pin to escape.  From M1 to M2 only A's and C's pads
# are escaped (the search of the first of them once read a connection not
# yet routed as a wire with shapes, and the program ended); from M3 the
# others are escaped too.
pin_escape (to_layer M2)
pin_escape (from_layer M1) (to_layer M2)
write wire low.w
pin_escape (from_layer M3) (to_layer M2)
write wire both.w
quit
