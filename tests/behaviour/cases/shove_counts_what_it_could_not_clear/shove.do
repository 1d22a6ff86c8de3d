# The wire of A runs through the pad of B, between two protected wires of
# C and D that leave no room to bend it round the pad on its layer; on the
# other layer the wires of E and F cross.  Shoving tries both conflicts,
# clears neither, and says so: the pad conflict failed, the crossing is
# one between two wires, and the wiring it writes is the wiring it read.
check
shove
check
write wire shoved.w
quit
