# A pair P/N joins the two pads of J to the two pads of K, 20 mm below.
# The first pin of the pair escapes towards its pad's edge facing its far
# end rather than towards the far end itself, and its via lands beside the
# pad, between the pair's pads; the member's via then goes right beside it
# (0.6 mm apart), at both ends: the pair leaves together and runs straight
# between its vias.  Heading for the far end, as an unpaired pin does, P's
# via stood 0.8 mm (at J 1.5 mm) off its pad and N's 1.4 mm from it.
fanout 1 (pin_type signal)
check
write wire paired.w
route 5
check
quit
