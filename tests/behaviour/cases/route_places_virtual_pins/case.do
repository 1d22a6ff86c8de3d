# V1 is named without a place: it is placed among J1, J2 and J3 before the
# route, which then routes through it.  V2 stands on the via that ends P's
# wiring from J4: the via becomes V2, and the route goes on from it.
report unconnections before.unc
write wire read.w
route 5
report unconnections routed.unc
check
write wire routed.w
quit
