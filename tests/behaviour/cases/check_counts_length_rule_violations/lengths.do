# D+ is routed 1291 long where its rule allows 500 at most: one length
# violation, counted by the check as soon as the rule is given, however many
# wires fail.  Widened to 1500, the net passes.
read wires routed.w
check
rule net D+ (length 500 100)
rule net D- (length 2000 10)
check
rule net D+ (length 1500 100)
check
quit
