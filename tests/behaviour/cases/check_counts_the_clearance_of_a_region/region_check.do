# Wires drawn by hand past the pads of net B: A's 225 from P1 inside
# region R1 whose rule asks for 1000, C's 225 from P2 inside R2 which asks
# for 250, and D's outside R1, 625 from P1, which keeps R1's 1000 from
# everything.  The check counts all three, as the router keeps them apart.
read wires drawn.w
check
report conflicts conflicts.rpt
quit
