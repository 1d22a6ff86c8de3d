# Two pads on the bottom edge and two on the left edge: neighbours along an
# edge are joined straight, the corner pair through the router.
proute io_ring (net VDD) (component P*)
check
write wire io_ring.w
report unconnected unconnected.rpt
quit
