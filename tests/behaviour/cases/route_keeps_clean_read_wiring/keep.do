# A's wiring came with the design, whole and clean: the route takes up only
# B, which has none, and A keeps its detour and its via.
route 1
write wires keep.w
quit
