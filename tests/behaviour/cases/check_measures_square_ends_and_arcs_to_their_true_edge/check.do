# 200 um is asked.  B's square-ended wire, 250.1 um wide with its lead end
# extended, runs 199.95 um from U1's pad: a conflict (its outline built from
# half the width rounded down stood 200 off).  C's square-ended wire and D's
# round one, both 250.1 wide, stand exactly 200 apart: no conflict (C taken
# as the rectangle of its box, rounded up, stood 199.95 off).  E's 45-degree
# square-ended wire reaches 178.6 um from U3's round pad with its end's
# corner, 220 um with a round end: a conflict.  G's quarter arc, 250.1 wide,
# ends 199.95 um above U4's pad: a conflict (its half width rounded down
# stood 200 off).
check
report conflicts
quit
