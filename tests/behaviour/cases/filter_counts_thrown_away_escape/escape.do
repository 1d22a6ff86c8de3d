# U-1's escape to its fanout via crosses net B's protected ring, which with
# the keep-outs beneath shuts the pad in; R-1 is boxed in by keep-outs.  No
# route reaches either, and the filter passes throw the crossing escape
# away: the pad's connection to the via is then open again, and the pass
# counts both open connections of A, as the report lists them.
route 2
filter 2
report unconnections
write wire escape.w
quit
