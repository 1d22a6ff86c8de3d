# No pad is named or selected: the ring takes the parts typed as IO pads,
# and joins them as when they are named.
proute io_ring (net VDD)
check
write wire io_ring.w
quit
