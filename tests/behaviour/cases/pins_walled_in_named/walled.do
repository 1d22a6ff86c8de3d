# U1-1 stands in a ring of pads 300 um apart, where a 150 um wire needs
# 450 um between other nets' copper and no 500 um via fits: no route
# reaches it, and the route says so where its passes end.  In the two
# columns of four-pad parts, each part's inner pads open only on the
# channel between its pads, which the wiring of LC fills; the passes fail
# those connections every time, and the route names them with the net
# whose wiring closes their way out.  The report lists the same five.
route 8
report unconnections walled.rpt
quit
