# Small pours, as an editor exports teardrops and filled corners: A's two
# pads join only through two pours that overlap each other; B's wires end in
# pours on different layers with no via between them; C's wire ends in a
# pour that reaches nothing else.  Before routing, B and C each lack one
# connection and A lacks none; routing joins B with a via and C with a wire.
report unconnections before.rpt
route 5
clean 1
report unconnections after.rpt
write wires out.w
quit
