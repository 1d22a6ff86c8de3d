# Net A's wire runs wall to wall at y 500; B's pads sit above it and net
# C's pad hangs 30 above A's wire between them, under the board's top edge.
# B's only way runs between A's wire and C's pad, one mil short of the room
# a wire and two clearances need while A stays at 500.  The route passes
# lay B in conflict first, then lay A again two mils lower, and B passes
# between them exactly the clearance from each; the check after counts
# nothing.
check
route 10
check
write wire routed.w
quit
