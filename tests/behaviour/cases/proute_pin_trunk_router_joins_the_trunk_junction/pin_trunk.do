# A short signal wire on M1 lies across the way from U1's VDD pin up to the
# VDD trunk, so the pin's wire cannot be laid straight: the router completes
# it along its corridor, which at the pad's width (30 mil, not the power
# class's 20: the width the power router gave the connection survives its
# escape tried and taken back) leaves room to pass the signal wire on M1,
# and tees it into the protected trunk at a junction.  U2's pin is joined
# straight, as wide as its pad.  The completion routes that one connection
# only: GND and SIG, which the command does not name, stay as they were.
proute pin_trunk (net VDD) (component U1 U2)
check
write wire pin_trunk.w
report unconnected unconnected.rpt
quit
