# The taper pad's slanted sides make its pieces fit inside it, short of
# its wide corners.  U1 stands at 0 degrees, U2 at 180: the wires of B and D
# pass 150 from a wide corner where 200 is asked, but 250 from the pieces:
# both are conflicts.  C and E pass far off and are none.
check
report conflicts conflicts.txt
# The router's own check between passes measures the pieces it routes with:
# it finds none of them, and the route is not steered by them.  The check
# after it finds both again.
route 1
check
quit
