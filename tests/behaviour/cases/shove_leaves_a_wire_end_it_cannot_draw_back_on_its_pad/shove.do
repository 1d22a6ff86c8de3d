# The wire of A ends at the rim of its pad facing the pad of B, 10 away,
# where the rule asks 50: clear of B only where its copper ends 50 short of
# B's pad, which is past the far side of its own pad.  Drawn back that far
# the wire would leave its pad and A's connection, so the end stays where
# it is: shove counts the conflict as failed, and the check after counts it.
check
shove
check
write wire shoved.w
quit
