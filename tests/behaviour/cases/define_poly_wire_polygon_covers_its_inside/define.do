# Net N1's copper area drawn with define as a polygon holds a piece of net
# N3's wire far from its edges: the area is copper over its whole inside, so
# the check finds the pair, and a wires file written now carries the outline
# alone.
define (poly_wire (polygon TOP 0 300 500 1800 500 1800 1300 1100 1450 300 1300) (net N1))
check
write wire defined.w
quit
