# The through pins of part J (of no net) stand touching from the bottom
# edge of the board past the top edge of net A's plane on IN2: the refill
# leaves two pieces, one under S and one under U, but wires pass above
# the pins.  The fanout vias land on the two pieces, and the route joins
# them around the end of the row; no connection is left open.
fanout
fanout
route 2
clean 1
write session around.ses
quit
