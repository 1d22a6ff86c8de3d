# U-1 came escaped to a through via on its right, and C's wire runs over
# that via.  The route keeps no conflict by escaping U-1 again from its pad,
# round C's wire: the pad keeps an escape (its wire and via marked fanout),
# and A is routed from the new via on BOTTOM to H-1 under the board.  C's
# wire stays where it is.
check
route 5
check
write wire routed.w
quit
