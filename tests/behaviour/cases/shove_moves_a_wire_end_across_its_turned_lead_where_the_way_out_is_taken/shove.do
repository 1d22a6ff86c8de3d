# Leads 25 and 26 of an LQFP-48 on the back turned 45 degrees (1475 by 300
# um, rounded corners), as on a real board.  Net A comes north from C4 and
# ends on lead 25 26 um short of its tip, 132 um off its centre line
# toward lead 26: its copper stands 147.8 um from lead 26 (clearance 150).
# Leaving along lead 25 past its tip would run 116 um from net B's wire
# west of it, a conflict the wire did not have; so the end stays where it
# stood along the lead (drawn in by half the width, 662 um from the
# centre) and moves across onto the lead's centre line, at 45 degrees from
# the run north.  The check after counts nothing.
check
shove
check
write wire pushed.w
quit
