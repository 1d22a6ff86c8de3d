# The pair of route_pair_member_goes_round_a_foreign_pad_first with its
# nets' pins listed the other way, so that the pair's connection starts at
# the part whose unconnected pin stands in N1's way and the members' joins
# there are made as they leave their first pins.  N1, whose end lies
# straight toward its pad, is joined first there too: round the
# unconnected pin, below it; P1 then turns up onto its pad; the pair is
# routed as one in the first pass.  Before, only the joins at the far end
# went in that order: at the start a member could only go round its
# partner's copper, N1's join met the unconnected pin, the pair was given
# up and each member was routed alone (2 attempts, N1 round the pin 4 mil
# lower).
route 5
check
write wire pair.w
quit
