# Two parts face each other across the chip, each with two rows of six
# pads; D and E swap places on the way across.  D's global path lies on its
# pad U2-5 and leaves it by the pad's outer side: the cut at the pad's exit
# puts the edge pin just off the pad's clearance line, and the straight run
# out of the pad is laid before the channels are packed.  D leaves U2-5
# along its centre line, every connection is made and nothing conflicts.
cb_groute 2
troute
check
write wire exit.w
quit
