# As in the second try from a via on the pin, but VDD's class asks for
# 25 mil wires: the run from the 20 mil via to the trunk is made 25 mil
# wide, the widest width the rules give VDD on M2, not the via's size.
proute pin_trunk (net VDD) (component U1)
check
write wire fallback.w
report unconnected unconnected.rpt
quit
