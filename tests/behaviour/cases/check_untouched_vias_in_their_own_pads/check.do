# Vias that no wire touches, each inside an SMD pad of its own net, where
# the design lets no via stand in an SMD pad.  GND's via at its pad's
# centre reaches the net's plane and stands: the check counts it against
# its pad.  LONE's via joins nothing and is dropped with the net's other
# dangling wiring as the design is read: neither the check nor the wires
# file holds it.  HELD's protected via stands, but a protected via and a
# pad are two objects the router may not move, a pair the check leaves to
# the designer.
check
report conflicts conflicts.txt
write wires lone_vias.w
quit
