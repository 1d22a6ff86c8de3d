# Two wires of 250 end in the middle of their pads 300 wide, one with
# square ends, one with round ones; a wire of another net runs past the far
# side of each pad, 100 from the pad where 150 is asked.  Each pad conflicts
# with the wire beside it; the wire ends inside the pads are the pads'
# copper, square or round, and no conflict of their own.
check
report conflicts conflicts.txt
quit
