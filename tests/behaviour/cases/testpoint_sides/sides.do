# Test vias of a use_via list on both sides of a two-layer board.  A net
# probed from both sides tries the back first: BOTH_SIDES' bottom wire
# takes the bottom probe pad tpb there; UPPER's top wire has no via of the
# list to the back and takes the top pad tpt on the front.  A listed pad
# that reaches no layer the net is probed from is named and not used:
# FRONT_ONLY takes tpt, BACK_ONLY (only tpt listed, probed from the back)
# gets none.
testpoint
report testpoint sides.rpt
check
write wires sides.w
quit
