# A pair leaves a connector's pads on the top layer for a chip's pads on
# the bottom layer, the top layer keeping 20 mil clear of other nets.  P1
# comes wired; N1, routed first on its own, leaves its pad southward and
# changes layer below it.  P1 is then routed again with N1 as one fat
# wire out of the escape channel below the pads: the members change
# layer at their vias beside their pins, N1's at 218 mil and P1's one
# via pitch (40 mil) farther down at 178 mil, and run 16 mil apart on
# the bottom layer to the chip, P1 west of N1.  The legs on the top layer from the vias to the pins are joined
# without crossing, N1's first (its via lies nearest its pin): straight
# up, and then P1's, which straight up would pass N1's via 18 mil off, so
# it bends 2 mil west round that via, keeping the 20 mil, from 184 to 252
# mil.  No conflicts.  (Before, P1's straight leg met N1's via and the
# members were routed one by one: P1 on the top layer, N1 on the bottom.)
route 3
check
write wire pair.w
write session pair.ses
quit
