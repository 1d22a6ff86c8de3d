# On a chip, a via touching a pin's copper off its centre is tied to the
# pin: L's lone via on U3's pin is kept as the start of L's open connection
# (its length runs from the via), and S's via joins U1 to the wire on M2.
report status status.rpt
write wire read.w
route 2
check
write wire tie.w
quit
