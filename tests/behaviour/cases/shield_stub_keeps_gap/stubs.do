# The shield loops are narrower than the net's wires.  The stubs that tie
# them to the ground pins leave the loops at their ends, beside the
# shielded wire: routed as wide as the net's wires, a stub's end stood out
# of its loop into the shield gap and the check found it.  Routed as wide
# as their loops, the stubs keep the gap.
route 2
check
write wire stubs.w
quit
