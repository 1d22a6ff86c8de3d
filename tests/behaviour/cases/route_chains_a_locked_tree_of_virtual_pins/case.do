# Net T runs from J6 and J7 on the left to J8 and J9 on the right through
# two virtual pins, each a tee: the design's from-tos lock every connection
# at V3 and V4.  The route rebuilds the tree into one chain between a pin
# on each side and routes it.
report unconnections before.unc
route 5
report unconnections routed.unc
check
write wire routed.w
write session routed.ses
quit
