# P1's pad reaches from y = 250 to 1050 and region R1, whose rule asks for
# 1000 where the board asks for 150, covers it from y = 500 up: its centre
# is inside, its side facing net A's straight way is not.  The pad keeps
# the board's clearance toward the wire there, so A runs straight, 175
# from the pad, and the check (and the oracle, on the written session)
# counts no conflict.
route 2
check
write wire routed.w
quit
