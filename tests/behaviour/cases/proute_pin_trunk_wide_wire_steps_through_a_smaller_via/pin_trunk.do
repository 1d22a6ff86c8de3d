# A signal wire on M1 runs across the board between the blocks' VDD pins
# and the VDD trunk: each pin's 30 mil wire goes up to M2 and comes down
# onto the trunk by the design's 20 mil via, narrower than the wire.
proute pin_trunk (net VDD) (component U1 U2) (route_width 30)
check
write wire pin_trunk.w
report unconnected unconnected.rpt
quit
