# The wire leaves the large round pad (radius 100) east, turns north at
# 115 and north-east at 60.  The pad of net M beside the corner holds the
# grown mitre to (115 30), leaving a second segment of 30: too short for a
# cut of the pad's radius, and the plain mitre keeps a wire's width off
# the pad.  The last stage cuts it by what the segment gives, less a
# wire's width: from (95 0), on the pad, to (115 20).
miter
check
write wire mitred.w
quit
