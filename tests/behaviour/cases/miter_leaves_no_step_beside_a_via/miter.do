# The wire leaves the via east, one step further than the via's radius,
# then turns north to A.  The pin-exit mitre is refused (its limit is 10)
# and the corner beside the round pad is cut instead: at the radius the cut
# would leave a piece of one step at the via, so it runs from the via's
# centre.
miter (pin 10)
write wire mitred.w
quit
