# Two pads on the bottom edge and two on the left edge: neighbours along an
# edge are joined straight, the corner pair through the router, at the ring
# pins' width (12) along the L of its corridor through the two pins.
proute io_ring (net VDD) (component P*)
check
write wire io_ring.w
report unconnected unconnected.rpt
quit
