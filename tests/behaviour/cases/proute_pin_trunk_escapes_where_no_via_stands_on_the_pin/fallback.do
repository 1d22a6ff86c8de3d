# U1's VDD pin lies on M1, the VDD trunk west of it on M2.  A SIG wire on
# M1 crosses the way between them, so the run on M1 conflicts, and a BLK2
# wire on M2 runs over the pin, so no via stands on it.  The pin escapes
# west on M1 to a via between the two wires, and the second try runs from
# that via straight to the trunk on M2: nothing is left to the router.
proute pin_trunk (net VDD) (component U1)
check
write wire fallback.w
report unconnected unconnected.rpt
quit
