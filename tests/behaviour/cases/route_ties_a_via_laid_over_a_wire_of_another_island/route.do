# The via at 517 500 ends A's wire; its pad reaches over the wire from Q1
# to Q2, whose centre line it does not meet: the editor reads the two as
# one copper, the read counts them apart.  No layer of G can be routed,
# so the connection stays open; where the passes end the via is tied to
# the wire by a piece from the wire's nearest point, and the figures count
# G joined, as the editor does.
route 1
write wires out.w
quit
