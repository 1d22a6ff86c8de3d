# Pin 1 of U1 is wired on F.Cu only; pin 2 has no wire.  Both pads are
# 1000 across where the padstack offers 400 on unconnected layers.  Net C's
# wire on B.Cu and net E's on F.Cu pass 600 from the pins' centres: too
# close to the whole pads, clear of the reduced ones.  Net D's wire on F.Cu
# passes pin 1 where its wire leaves it: that pad stays whole.
check
reduce_padstack on
check
report conflicts conflicts.txt
# The plot shows the pads as they stand: on F.Cu pin 1 whole and pin 2
# reduced; pin 1's pad is split by layer, so B.Cu gets its reduced part
# (a pad spanning both layers is plotted on each of them).
write gerber pads
# Once on, reduction stays on.
reduce_padstack off
quit
