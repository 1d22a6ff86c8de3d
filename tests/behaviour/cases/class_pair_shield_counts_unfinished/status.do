# SA and SB are routed side by side, 1250 um apart, and their class pair
# asks for a ground shield between them: the load counts both wires as
# waiting for their shields, so the design is not complete although no
# connection is open.
write wire before.w
quit
