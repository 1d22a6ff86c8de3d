# Net A's straight way from U1 to U2 would pass 225 from P1's pad, inside
# region R1 whose rule asks for 1000 where the board asks for 150: the
# router keeps the region's clearance and takes the way round.  A way just
# outside R1 would still pass within 1000 of P1, which keeps R1's rule on
# its side as the check takes it, so the first pass already lays the wire
# clear of it (it used to lay it there and mend it a pass later).
route 5
check
write wires region_gap.w
quit
