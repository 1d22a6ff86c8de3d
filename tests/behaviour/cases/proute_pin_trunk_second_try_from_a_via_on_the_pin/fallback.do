# U1's VDD pin lies on M1, the VDD trunk west of it on M2, and a SIG wire
# on M1 crosses the way between them.  The run on M1 with a via at the
# trunk conflicts, so the pin is given a via up to M2 and the second try
# runs from that via straight to the trunk on M2: nothing is left to the
# router.
proute pin_trunk (net VDD) (component U1)
check
write wire fallback.w
report unconnected unconnected.rpt
quit
