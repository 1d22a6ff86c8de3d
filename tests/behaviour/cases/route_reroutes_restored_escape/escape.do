# U-1 came escaped to a blind via on its right, and C's protected wire
# between K and L runs over the escape.  Via keep-outs stand on every
# other side of the pad and the pad's own search finds no way round L, so
# the pad cannot be escaped again and its old escape comes back.  The via
# reaches only TOP and INNER, so ripping the escape up takes the escape
# alone: the router routes it again round L, clear of C, to where the via
# stands, in the one pass, and A goes on from there to H.  No conflict is
# left (the via, with both its wires on TOP, is no longer needed).
check
route 1
check
write wire routed.w
quit
