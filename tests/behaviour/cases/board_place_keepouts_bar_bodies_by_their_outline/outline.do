# The board's place keepouts: a wedge (2000,200) (3000,200) (2000,1200)
# and a disc of radius 200 round (600,600).  Each BODY part is a 200 by
# 200 body round one small pad.  Q1 stands inside the wedge; Q2's pad is
# past the slope but a corner of its body is inside; Q3 stands in the
# wedge's box past the slope.  Q5's pad is outside the disc, a corner of
# its body inside; Q6 is in the disc's box, its body clear of the disc.
# Q1, Q2 and Q5 are placed on keepouts, Q3 and Q6 are not.
check_type (include place)
check
report conflicts placed.txt
quit
