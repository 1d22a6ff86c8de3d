check
pre_route_compaction (design_size variable) (direction VH)
write placement checked.pl
