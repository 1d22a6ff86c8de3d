# A runs straight across the board on TOP between pads that touch both
# side edges; B's pads touch the top and bottom edges, so B can only pass
# under A, hopping to BOTTOM through two vias.  Both are routed that way,
# without a conflict.  A route pass re-routes every connection; one that
# had no conflict must keep clear of other wiring and not trade its two
# vias for a crossing that the pass prices lower.
check
route 1
check
write wire out.w
quit
