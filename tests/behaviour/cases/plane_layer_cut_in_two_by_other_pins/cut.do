# The through pins of part J (of no net) stand touching from the bottom
# edge of the board to the top: the plane of net A on IN2 keeps its gap
# around each of them, so the editor's refill leaves two pieces, one under
# S and one under U.  Today the run counts each pad joined by its fanout
# via to the one plane and reports no unrouted connection; the copper the
# session holds leaves S and U apart (one connection open, and each via
# joined on one layer only).  The count of this case changes when plane
# layers are refilled around other nets' pins as pours are.
fanout
fanout
route 2
clean 1
write session cut.ses
quit
