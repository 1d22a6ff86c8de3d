# U1's VDD pin (M1) leaves by its own side, west, to the VDD trunk on M2
# first: a SIG wire on M1 and a short SIG piece on M2 stand in the way of
# both straight runs.  The via put on the pin for the second try did not
# help, so it goes again and the connection starts at the pin; the next
# side, the trunk along the top, takes a straight run on M1.  The west
# connection, no longer needed, goes: nothing is left to the router and no
# via stays on the pin.
proute pin_trunk (net VDD) (component U1)
check
write wire back.w
report unconnected unconnected.rpt
quit
