# The via of S joins two wires on one layer, which the via clean-up takes
# (as a plain "unvia" does on this design); once a fanout has run, a via
# marked as a fanout's stays.
fanout
unvia
write wire kept.w
quit
