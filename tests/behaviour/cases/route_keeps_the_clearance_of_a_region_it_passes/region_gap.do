# Net A's straight way from U1 to U2 would pass 225 from P1's pad, inside
# region R1 whose rule asks for 1000 where the board asks for 150: the
# router keeps the region's clearance and takes the way round.  Its first
# way round passes just outside R1, 625 from P1, which keeps R1's 1000 from
# everything: the pass's check counts it and a later pass mends it.
route 5
check
write wires region_gap.w
quit
