# Both layers' own rules make wires 30 wide. The plain via V comes first in
# the via list and its 12 wide pads are narrower than those wires; the
# template VA makes a 3 by 3 array that fits them. The table weighs VA as
# that array, not as the bare template, so the array wins the layer pair,
# the route launches it and the wiring records it.
route 5
write wires routed.w
check
quit
