# The same pair with J1 and J3 close together: pass 1 routes J1-J3 as a
# pair first, straight across, and the connection to J2 tees into the
# middle of that run.  N1's vias stand off its straight run, beside P1's
# branch and below P1's run: N1's wire is cut back on one side of the
# junction and drawn out on the other to where both come level with the
# first via, and a stub from each reaches it.  (Before, the tee found no
# room for the via, and pass 1 ended with the members crossing.)
route 1
check
write wire mid.w
write session mid.ses
quit
