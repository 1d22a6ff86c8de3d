# The via of S is marked as a fanout's and joins two wires on one layer.
# A fanout keeps such vias only while its passes run: once it is over, the
# via clean-up takes this one as a plain "unvia" does on this design.
fanout
unvia
write wire unvia.w
quit
