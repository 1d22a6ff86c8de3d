# Two wires of 250 end in the middle of their pads 300 wide, one with
# square ends, one with round ones; a wire of another net runs past the far
# side of each pad, 100 from the pad where 150 is asked.  Each pad conflicts
# with the wire beside it, and so does each wire end inside its pad, square
# or round, 125 from that wire: the user's editor holds the end as a track
# of its own beside the pad (the oracle finds the same four).
check
report conflicts conflicts.txt
quit
