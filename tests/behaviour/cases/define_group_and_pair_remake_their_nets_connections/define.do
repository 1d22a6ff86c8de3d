# The load joins A's pins U1 to U2 to U3.  The group's from-to
# U1 to U3 takes the place of one of those connections, not a third beside
# them; the pair's from-to U1 to U2 then replaces the one left, so A ends
# with the two from-tos and no loop, and is routed along them.
define (group G (fromto U1-1 U3-1))
report net A group.rpt
define (pair (wires (fromto U1-1 U2-1) (fromto U1-2 U3-2)))
route 5
report net A routed.rpt
quit
