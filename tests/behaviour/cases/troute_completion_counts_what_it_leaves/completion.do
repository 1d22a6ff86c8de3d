# With tiles a side for cells, the troute sweep leaves the channel's nets
# in pieces and its completion wires what it can.  The completion's last
# pass prints the vias and unrouted connections of the board as it ends,
# after the stubs short of an edge pin went: net D's one via, as the wires
# written hold it (the pass printed 2, counting the via of a stub the
# repair then removed).
cb_groute 2
set gtile_partition_size 1
troute
check
write wire completion.w
quit
