# Behind the via lies the IO pad P1, as large as a block but an IO cell:
# it sets no limit across the axis either, and the via goes with U1.
pre_route_compaction (design_size variable) (direction V) (conduit_enlargement 100)
check
report unconnections pad.unc
write wire pad.w
write placement pad.pl
quit
