# After routing, recorner turns the right-angled corners and pin exits
# diagonal, unmiter takes the diagonals out again, and the pp route pass
# (zazudud) routes the connections afresh as clean-up wires, without the
# via the routing passes left.
route 10
write wire routed.w
recorner
write wire recornered.w
unmiter
write wire unmitered.w
zazudud 1
write wire pproute.w
quit
