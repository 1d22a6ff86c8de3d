# A row of pads 127 apart where the clearance is 200: U1-1 is only 254
# across, so a wire of 250 ending half a width inside it, wherever it
# comes in, comes 129 from the next pad.  The wire from J1 comes in from
# the west and ends nearer that side, its end on the pad and its round
# cap over its own way in, 200 clear of U1-2: no conflict.
route 5
check
write wire routed.w
quit
