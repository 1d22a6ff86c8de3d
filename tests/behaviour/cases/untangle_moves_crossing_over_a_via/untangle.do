# A crosses B on the top layer on its way to its via, which stands just
# above B: the single-crossing move takes the crossing over the via, A
# follows B's line to below the via and B goes round the via's far side.
# The wires of both nets keep their ends, and nothing crosses any more.
set uncross 24
check
untangle
check
write wire untangled.w
quit
