# A pair from a connector to a part whose pads stand apart: P1's pad
# above the pair's line near it, N1's on the line beyond, with the part's
# unconnected pin between in N1's way.  The members leave the fat path where
# it first comes to the fat pin.  N1, whose end lies straight toward its
# pad, is joined first: it goes round the unconnected pin, below it since
# above it would pass too close under P1's pad; P1 then turns up onto its
# pad.  Before, a member could only go round its partner's copper, N1's
# join met the unconnected pin, the pair was given up and each member was
# routed alone.
route 5
check
write wire pair.w
quit
