# With the switch on the via looks past X1 as every other object does and
# goes with the block U1 on its other side, farther off: the wire still
# reaches U2 and nothing conflicts.
pre_route_compaction (design_size variable) (direction V) (conduit_enlargement 100) (ignore_standard_cell_in_conduit on)
check
report unconnections conduit.unc
write wire conduit.w
write placement conduit.pl
quit
