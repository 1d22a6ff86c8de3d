# The signal wire runs 260 um beside the ground wire: enough
# for the board's 250, too close for the 280 that the ground's class asks.
check
# Routed again it keeps the class's clearance.
delete net SIG
route 10
check
write wire routed.w
quit
