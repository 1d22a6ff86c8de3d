# Image BLK is a soft block that lets nets run through it left to right
# only ("horizontal").  U1 stands between U2 and U3: nets N1 and N4 run
# across it from left to right.  N4 gets a feedthrough pin named after
# the net; BLK already has a pin N1, so N1's is named U1|N1.  Each is two
# physical pins, one on the left edge and one on the right, joined by a
# fixed wire.  U5 stands between U6 above and U7 below: N3 crosses it from
# top to bottom, which the rule does not allow, so U5 gets none.
define (image BLK (pin_assignment (macro_type soft) (add_feedthrough horizontal)))
pin_optimization (mode fast)
write pin_placement a.pin
quit
