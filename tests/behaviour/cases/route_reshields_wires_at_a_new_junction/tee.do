# A shielded net of three pins: the wire read between two of them is
# shielded when it is routed, and the third pin then joins it at a junction
# in its middle.  The wires already at the junction are shielded again
# round the new corner, so that every wire of the net long enough carries
# its pair of loops and no loop crosses the wire that joined.
route 3
check
write wire tee.w
quit
