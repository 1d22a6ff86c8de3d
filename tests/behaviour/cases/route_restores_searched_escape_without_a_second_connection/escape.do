# U-1 came escaped to a via on F-4, and F's pads close round the pad on
# TOP, on a board of four routing layers: the route rips the escape up to
# make it again, and there the search looks for a bent escape (as it does
# where more than two layers route), finds none and the whole attempt is
# taken back.  The pad's wire the search had started from goes with it:
# A keeps its one connection, routed from the old via to H-1 under the
# board, with no redundant connection and nothing left open.
route 5
write wire routed.w
quit
