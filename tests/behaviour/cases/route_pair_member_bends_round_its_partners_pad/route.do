# A pair from a connector's column of pads to a part whose two pads stand
# in a row along the way in, walled in by keepouts above, below and beyond
# so the pair can only come in from the connector's side.  The fat pin
# covers both pads: the member of the far pad (N1) would run along the
# path over its partner's pad.  The members leave the fat path where it
# first comes to the fat pin; P1 turns onto its pad and N1 bends round
# P1's pad at the clearance, below it, to its own: the pair is routed as
# one in the first pass.  Before, the members' joins ran straight, N1's
# met P1's pad, the pair was given up and each member was routed alone.
route 5
check
write wire pair.w
quit
