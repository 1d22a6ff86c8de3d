# Cell U1's keepout is an L drawn as a polygon, over pin A, and the wire
# leaving A northwards starts inside it.  The load cuts the polygon's area
# open round A by the rule clearance: the keepout becomes the rectangles of
# its area less the opening, and the check is clean.
check
report keepouts cut.rpt
quit
