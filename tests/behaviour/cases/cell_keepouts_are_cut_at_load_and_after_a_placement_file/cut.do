# Cell U1's keepout covers the whole cell on M1, pin A included, and the
# wire leaving A northwards starts inside it.  The load opens the keepout
# round A by the rule clearance, so the first check is clean.  The
# placement file moves U1 to the end of the second wire: the cell takes its
# image's whole keepout along, and the read cuts it open again round A
# where it now stands.  Run again with -nocutout, nothing is cut and both
# checks find the wire inside the keepout.
check
read placement moved.plc
check
quit
