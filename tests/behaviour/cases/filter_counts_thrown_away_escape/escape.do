# U-1's escape to its fanout via crosses net B's protected ring, which with
# the keep-outs beneath shuts the pad in; R-1 is boxed in by keep-outs.  The
# route takes the crossing escape up to escape the pad again, finds no room
# for a new one, and gives the old escape back as it was: its crossing stays
# through the route passes, A's connection open from the via.  The second
# filter pass, finding the escape in conflict again, throws it away: the
# filter counts A's two open connections, pad to via and via to R-1, as the
# report lists them.
route 2
filter 2
report unconnections
write wire escape.w
quit
