# The shielded wire changes layer through a via.  The shield word closes
# its shields round the via on each layer with a ring of the shield net,
# open only where the wire itself leaves the via; the loops that the via's
# keep-clear box cut short end on the ring, and the rings of the two layers
# are tied down with vias.  A second shield word finds the rings in place
# and lays no copper twice: the wiring written again is the same.
shield
check
write wire ringed.w
shield
write wire ringed_again.w
quit
