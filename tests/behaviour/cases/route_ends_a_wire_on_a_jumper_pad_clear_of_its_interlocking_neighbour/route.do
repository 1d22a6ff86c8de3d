# A solder jumper's two pads interlock: the point of JP1-1 reaches 200 into
# the box of JP1-2, so a wire of net B that ended on JP1-2's centre would
# come 200 from JP1-1 where 250 is asked.  The wire ends on JP1-2 as far
# back towards the side it comes in by as clears JP1-1, and stays on the
# pad's copper.
route 5
check
write wire routed.w
quit
