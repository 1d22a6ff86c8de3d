# Each WEDGE part carries a triangular keepout (0,0) (1200,0) (0,1000) with
# a window (100..400, 100..300), placed at 0, 90 and 45 degrees on the
# front and at 0 and 270 on the back.  Beside each part three wires: one in
# the window (clear), one in the triangle past the window (a conflict),
# one in the triangle's box past its slope (clear).  R5 stands in T2's
# window and is routed there without a conflict.  FRAME's place keepout
# is a frame round a window: R1 in the window is placed well, R2 on the
# frame is not (and P1 is named for barring it).  Moved, T1 opens its
# window where it stands now: the M1 wires meet it as the T1 wires did,
# and the T1 wires are clear.
check_type (include place)
check
report conflicts conflicts.txt
route 2
write wire routed.w
place T1 6500 1500 front 270
check
report conflicts moved.txt
quit
