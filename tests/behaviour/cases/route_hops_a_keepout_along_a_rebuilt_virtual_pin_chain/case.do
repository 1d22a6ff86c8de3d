# Net T runs from J6 and J7 on the left to J8 and J9 on the right through
# three virtual pins; V3 and V4 are tees and every connection is locked.
# The route rebuilds the tree into one chain, V3, V5, V4, and a keep-out
# on TOP stands across the chain's way from V3 to V5: along the chain vias
# come cheap, so that link dives under the keep-out on BOTTOM instead of
# going round it.
route 5
report unconnections routed.unc
check
write wire routed.w
quit
