# Six leads 249 by 1524 um of a part turned 135 degrees at a 0.5 mm
# pitch, each lead's net running to a pad of its own.  A lead's box holds
# far more than its copper, and the pieces the router cuts inside the
# slanted sides leave the copper's corners bare: a wire leaving or entering
# a lead passed the next lead's corner within the clearance (the nets of
# leads 2 and 5 ended beside the corners of leads 3 and 6), and the
# router's checks between passes, which measure the pieces, never ripped
# it up.  Met by their copper, the neighbours keep their clearance: the
# check after the clean counts nothing.
route 25
clean 2
check
write wire routed.w
quit
