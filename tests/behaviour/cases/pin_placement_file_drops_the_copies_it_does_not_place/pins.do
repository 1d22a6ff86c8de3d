# BLK has two A pins, the one at 100 10 on a net; TRI three, the one at
# 0 40 on a net.  one.pin places one A of BLK (centre -50 75) and two of
# TRI (centres -55 0 and 55 0).  Each component keeps as many A pins as the
# file placed, and its connected A takes the place of the last placed one:
# U1 (at 200 300) keeps only A at 150 375 on N1, U3 (turned 90) only A at
# 525 250 on N3; U4 (at 400 100) keeps the first A at 350 100 off the net
# and its connected A moves to 455 100 on M1, still on N4.
report component U1 before_u1.rpt
report component U4 before_u4.rpt
read pin_placement one.pin
report component U1 u1.rpt
report component U3 u3.rpt
report component U4 u4.rpt
write pin_placement a.pin
quit
