# The net's rule makes its wires 30 wide: where the route changes layers it
# drops the array of the template that fits those wires (3 by 3 cuts), not
# the one cut that fits the board's 10 wide wires, and the wiring records it.
route 5
write wires routed.w
check
quit
