# A compaction that keeps the design's size leaves every pad where it is.
pre_route_compaction 2
route 10
check
quit
