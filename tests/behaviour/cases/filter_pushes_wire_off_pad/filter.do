# The wire of C passes the pad of B three short of the clearance, and no
# connection is in conflict, so the filter has nothing to route.  Its first
# pass pushes the wire off the pad all the same: it bends over the pad
# exactly the clearance from it, and the run ends with no conflict.
check
filter 2
check
write wire pushed.w
quit
