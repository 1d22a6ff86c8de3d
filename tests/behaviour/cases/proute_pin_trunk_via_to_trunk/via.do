# The blocks' pads lie on M1, their trunks on M2: each pin's wire runs on
# M1 to the trunk's centre line and a via there joins it to the trunk.
# Nothing is left to the router.
proute pin_trunk (net VDD GND) (component U1)
check
write wire via_trunk.w
report unconnected unconnected.rpt
quit
