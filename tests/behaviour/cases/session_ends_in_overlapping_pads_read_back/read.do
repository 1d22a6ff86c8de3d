# A router ends a wire wherever its copper meets the pad it was drawn to.
# Each net holds one such end that the read-back once tied wrongly: in the
# pad of one pin whose through pad overlaps it (the wire's own start), near
# the box corner of a round pad it misses, and in the overlap of a jack's
# two long pads (the nearer centre is the pad it was drawn to).
report unconnections session.rpt
write wire routed.w
delete all wires
read wires routed.w
report unconnections wires.rpt
quit
