# U1 moves, U2 turns and U3 goes to the back: the copper of their image
# (a pad on M2 beside pin B) goes with each.  Where U1's pad was, nothing
# is left to convert; at each new place the pad becomes pin C.
read placement moved.plc
define (convert_to_pin 670 400)
define (pin (M2) (C))
define (convert_to_pin 1070 300)
define (pin (M2) (C))
define (convert_to_pin 330 1000)
define (pin (M2) (C))
define (convert_to_pin 1130 400)
define (pin (M1) (C))
report component U1 u1.rpt
report component U2 u2.rpt
report component U3 u3.rpt
quit
