# The two pads of U1 stand closer than the clearance, as the pads of a
# fine-pitch part do.  The wire of A ends at the rim of its pad facing the
# pad of B: the copper inside the pad is too near B's pad.  The router's
# checks let the pad stand for that copper, so the push pass has nothing to
# push; shove must not call the board free of conflicts while the check
# after it counts one.
check
shove
check
write wire shoved.w
quit
