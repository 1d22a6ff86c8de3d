# Two leads 1475 by 300 um of a part turned 45 degrees, 500 apart (the
# crystal pins of a turned LQFP-48).  Net A's wire ends 138 um off lead
# 1's centre line toward lead 2 and runs south past lead 2's outer corner,
# 13 um short of the clearance at its end and 35 at its southward run.
# Shoving takes the end to lead 1's centre and out along the lead until it
# is past the tips; C1's pad keeps that way from joining the wire further
# on, so it joins at the first corner, and the run south, still too near
# lead 2's corner, is bent round that lead's copper.  The check after
# counts nothing.
check
shove
check
write wire pushed.w
quit
