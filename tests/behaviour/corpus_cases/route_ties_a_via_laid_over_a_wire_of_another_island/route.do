# The third pass lays a GND via over the corner of the wire from C1-1,
# which belongs to another island of GND and does not end on the via: the
# editor reads the two as one copper.  Where the passes end the via is tied
# to that wire, so that the figures printed, and the check after them,
# count the three GND connections the editor finds open, not four.
route 3
check
quit
