# U is turned 45 degrees on the back; its pads are rounded rectangles
# drawn as polygons, which the pad holds as several pieces.  Each pin's
# two stubs run along the pad's long axis (on the back layer, the part
# mirrored) and reach as far as the whole pad is long: 60 mil from the
# pin, not a sliver of the rounding across it.  The route then joins
# every stub end to its far pin (no unrouted, no conflict, as the oracle
# finds too).
fanout (radial_wires on)
write wire stubs.w
route 5
check
write wire routed.w
quit
