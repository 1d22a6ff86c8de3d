set maintain_wire_spacing_threshold 100
pre_route_compaction (direction V)
check
report unconnections packed.unc
write wire packed.w
quit
