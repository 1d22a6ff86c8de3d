# U-1's escape to its fanout via crosses net B's protected ring, which with
# the keep-outs beneath shuts the pad in; R-1 is boxed in by keep-outs.  The
# route takes the crossing escape up to escape the pad again, finds no room
# for a new one, and gives the old escape back as it was, its crossing with
# it.  Once the route's passes are over that escape still leads nowhere: it
# goes with its via and its crossing, and A's connection is open from the
# pad again.  The route and filter passes count that one open connection of
# A, as the report lists it.
route 2
filter 2
report unconnections
write wire escape.w
quit
