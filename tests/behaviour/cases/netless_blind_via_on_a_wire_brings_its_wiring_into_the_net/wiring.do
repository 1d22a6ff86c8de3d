# The blind via (L1-L2) and the L2 wire from it are read without a net.
# No pad lies under the via, but net A's L1 wire runs through it: the via
# takes net A, and since it does not reach every layer the netless wiring
# is assigned again, so the L2 wire that ends on the via joins A too.
report unconnections blind.unc
write wires blind.w
quit
