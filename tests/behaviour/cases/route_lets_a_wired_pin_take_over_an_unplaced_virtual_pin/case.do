# V1 stands on the via that J1's wire reaches, and that via's wire goes on
# to J2, where the wires to J3 and J4 meet.  V2 is still to be placed, its
# links lead from V1 and to J2.  The route finds the link from V1 to V2
# already made through J2: J2 takes V2's place, and no wire is laid to the
# point V2 was given.
report unconnections before.unc
route 5
report unconnections routed.unc
check
write wire routed.w
quit
