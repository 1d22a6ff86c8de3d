# Only a blind via (TOP to IN1) is allowed, and a keep-out across TOP
# leaves IN1 the only way between U-1 and V-1.  The fanout escapes both
# pads to blind vias; routing and the clean passes join the vias on IN1
# and keep each escape and its via as the fanout made them: a re-routed
# connection does not reach past a via that holds an escape.
fanout 1 (pin_type signal) (depth down 1)
route 2
clean 2
write wire routed.w
quit
