# A pair leaves a connector's pads on the top layer for a chip's pads on
# the bottom layer.  P1 comes wired; N1, routed first on its own, leaves
# its pad southward and changes layer just below it.  P1 is then routed
# again with N1 as one fat wire, leaving the connector through the escape
# channel that N1's path gives below the pads: the fat wire runs on the
# bottom layer from the channel to the chip, and each member has its own
# via beside its escaping pin, below the channel's middle (268 mil) by
# one via pitch (28 mil) for N1 and two for P1 (at 240 and 212 mil), from
# which it runs on the top layer straight up to its pin.  On the bottom
# layer the members run 16 mil apart, P1 west of N1 as at both ends,
# without conflicts.  (Before, the fat wire found no way out of the
# channel, and the members were routed one by one.)
route 3
check
write wire pair.w
write session pair.ses
quit
