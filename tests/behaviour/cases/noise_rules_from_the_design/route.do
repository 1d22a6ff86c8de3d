# A and C carry a parallel rule in the design: no closer than 100 for
# more than 300.  B's pins lie 60 beside A's fixed wire, C's 60 beside D's:
# A's rule keeps B away as a wire that B's route meets, C's own rule keeps
# C away from D.  Straight, each would couple 1200.
route 5
check
report crosstalk xt.rpt
write wire routed.w
quit
