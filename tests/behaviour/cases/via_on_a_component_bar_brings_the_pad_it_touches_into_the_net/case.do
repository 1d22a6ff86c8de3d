# A via of N1 stands on U1's metal bar, which touches only U1-B, a pad of
# no net.  The bar joins N1 through the via, and U1-B joins with it: N1
# lists three pins, and only U3-A is left to connect.
report network network.rpt
report unconnections open.unc
check
quit
