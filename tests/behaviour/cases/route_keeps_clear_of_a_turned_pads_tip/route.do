# A square pad turned 45 degrees: its lower tip stands at -707.4 (the
# corner turned about the pin and rounded to the nearest unit, as the check
# holds it), while the router's pieces of the pad, cut from corners turned
# by truncation, stop at -707.3.  J1 and J2 face each other 324.9 below the
# tip; the straight wire between them would pass 199.9 from the tip where
# 200 is asked.  The router kept its clearance from the pieces and laid the
# straight wire, which the check then counted; it now keeps clear of the tip
# and goes round, so the check finds nothing.
route 3
check
report conflicts conflicts.txt
write wire tip.w
quit
