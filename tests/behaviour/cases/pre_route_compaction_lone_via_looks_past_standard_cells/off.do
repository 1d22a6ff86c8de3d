# The via of A ends a wire that leaves it northwards and nothing touches
# it.  With the conduit switch off the standard cell X1 beside it is the
# nearest block across the axis: the via goes with X1.
pre_route_compaction (design_size variable) (direction V) (conduit_enlargement 100) (ignore_standard_cell_in_conduit off)
check
report unconnections packed.unc
write wire packed.w
write placement packed.pl
quit
