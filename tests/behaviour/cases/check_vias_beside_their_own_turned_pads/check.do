# Vias beside their own nets' pads on a part turned 135 degrees, the pads'
# short sides along (-1, 1).  The design lets no via stand in an SMD pad, so
# each via keeps the clearance of 200 from its own pad, measured to the
# pad's exact outline.  NEAR's via stands 199.69 from its pad, too close;
# CLEAR's stands 200.23 from its pad and is clear; INPAD's stands in its
# pad, 300 from its centre along it.
check
report conflicts conflicts.txt
quit
