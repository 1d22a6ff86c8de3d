# A diagonal wire of net A runs over the pad of net B.  Shoving bends it
# round the pad: up the side of the box that keeps the clearance and half
# the width from the pad, along its top, and back onto the diagonal.
check
shove
check
write wire bent.w
quit
