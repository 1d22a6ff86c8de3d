# SIG's two fixed wires close a loop, and the detour passes O1's pad closer
# than the clearance.  Both are fixed, so the check passes the pair over;
# a clean pass numbers the net's subnets and marks the wire that closes the
# loop, and that mark must not release the wire: the check after it finds
# what the check before it found.
check
clean 1
check
report conflicts
quit
