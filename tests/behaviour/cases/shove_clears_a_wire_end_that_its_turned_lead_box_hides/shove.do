# Two leads 1475 by 300 um of a part turned 45 degrees, 500 apart.  Net A's
# wire ends 180 um off lead 1's centre line toward lead 2, off lead 1's
# copper but inside its box, and leaves straight across lead 1 and out of
# that box: only the end's copper, 95 um from lead 2, is too near it.  The
# router's own measure lets lead 1's box stand for that end and sees no
# conflict; the check a user asks for measures it, and so does the push:
# the end goes to lead 1's centre line and out along the lead, and the
# check after counts nothing.
check
shove
check
write wire pushed.w
quit
