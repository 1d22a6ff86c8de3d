# A solder jumper's two pads interlock: the point of JP1-1 reaches 200 into
# the box of JP1-2 (and JP2-1's into JP2-2), so a wire of net B that ended
# on the centre of JP1-2 or JP2-2 would come 200 from the other net's pad
# where 250 is asked.  Each end of the wire, the one it starts from and the
# one it reaches, is drawn back towards the side the wire comes in by as
# far as clears the other pad, and stays on the pad's copper.
route 5
check
write wire routed.w
quit
