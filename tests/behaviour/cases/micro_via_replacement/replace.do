# SIG1 goes from TOP to BOTTOM through two vias stacked at one place, and
# the via list holds a via of the whole span with pads of their size: with
# microvias on it is written as that one via, in the wires and the routes
# file.  SIG2's stack has a larger pad below, which no via of the list
# matches: its two vias stay.
set microvia on
write wire micro.w
write routes micro.rte
# Replacement switched off, or microvias off, writes every via of a stack.
set microvia_replace off
write wire stacked.w
set microvia_replace on
set microvia off
write wire unset.w
quit
