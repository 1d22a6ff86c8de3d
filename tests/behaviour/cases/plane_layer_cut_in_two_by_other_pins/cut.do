# The through pins of part J (of no net) stand touching from the bottom
# edge of the board to the top: the plane of net A on IN2 keeps its gap
# around each of them, so the refill leaves two pieces, one under S and
# one under U.  Each pad's fanout via lands on its own piece; the pieces
# are joined from via to pad by a connection of their own, which no wire
# can route past the pins on any layer: one connection stays open, as the
# copper the session holds leaves S and U apart.
fanout
fanout
route 2
clean 1
write session cut.ses
quit
