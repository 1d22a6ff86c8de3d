# As in the second try from a via on the pin, but VDD's class asks for
# 12 mil wires, and for 25 mil on M2 alone: the run from the 20 mil via to
# the trunk on M2 is made 25 mil wide, the class's width for that layer,
# not the via's size nor the class's plain width.
proute pin_trunk (net VDD) (component U1)
check
write wire fallback.w
report unconnected unconnected.rpt
quit
