# The board of route_ties_a_via_laid_over_a_wire_of_another_island: the
# clean pass changes no wiring, so the second is left out, and the
# command ends on the first.  The steps that close a command run there
# too: the via is tied to the wire it covers and the figures count G
# joined.
clean 2
write wires out.w
quit
