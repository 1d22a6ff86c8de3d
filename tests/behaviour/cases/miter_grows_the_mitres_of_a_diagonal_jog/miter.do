# N runs west from A, north and west again to B: a jog whose two corners
# are mitred, with a straight piece between the same diagonal.  The mitre
# at B grows until it takes B's leg whole; the one at A grows only until it
# keeps its clearance from M's protected wire inside the bend.  No conflict.
miter
check
write wire mitred.w
quit
