# P5 has no plane layer, only a pour on BOT under the left half.  A's
# escape goes to a via in the pour; a via beside B would meet no copper of
# P5, so B gets none and is left to the router (Attempts 2 Successes 1
# Failures 1, one via).  The route then joins the two pads.
fanout (pin_type power)
check
write wire after.w
route 5
check
write wire routed.w
quit
