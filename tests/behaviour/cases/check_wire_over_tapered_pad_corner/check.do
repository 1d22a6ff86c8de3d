# The taper pad's slanted sides make its pieces fit inside it, short of
# its wide corners.  U1 stands at 0 degrees, U2 at 180: the wires of B and D
# pass 150 from a wide corner where 200 is asked, but 250 from the pieces:
# both are conflicts.  C and E pass far off and are none.
check
report conflicts conflicts.txt
quit
