# The round plane's window leaves G2 off the plane, the path plane's round
# window V2; V1 stands on the path plane.  RING's pad opens a round window
# round its pin: THROUGH's wire inside it keeps its clearance, ACROSS's,
# which leaves it, does not.
check
quit
