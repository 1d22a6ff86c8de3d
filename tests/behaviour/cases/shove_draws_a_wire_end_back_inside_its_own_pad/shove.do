# The two pads of U1 stand closer than the clearance, as the pads of a
# fine-pitch part do.  The wire of A ends at the rim of its pad facing the
# pad of B: the copper inside the pad is 10 from B's pad where 12 is asked.
# The router's checks let the pad stand for that copper; the push measures
# it as the check does and draws the end back along the wire by 2, still on
# its pad, so the check after counts nothing.
check
shove
check
write wire shoved.w
quit
