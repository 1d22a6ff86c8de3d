# A pair whose second member asks a minimum length its straight way does
# not reach: pass 1 lays the pair straight, and pass 2 rips that member up
# and routes it again with its partner as one fat wire.  The new pair
# wiring stays, and the partner's old wiring goes while the pass still
# lists it as its next connection; the ripped member's new wiring is one
# of its net's wires again.  (Before, the old wiring was freed under the
# pass, and the member's new first wire was on no net list: the guides
# freed at the pass end left it a dangling guide, and pass 3 read it.)
# Both members stay routed through the three passes and are written; in
# pass 3 the pair, routed again, goes the long way round, far enough for
# the member's minimum length (len.rpt: OK, no length conflict).
route 3
report length len.rpt
write wire pair.w
quit
