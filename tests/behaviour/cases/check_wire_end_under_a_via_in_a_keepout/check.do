# A keepout circle 904 across at (0, 0) on Top, the board's own, and the
# same circle carried by U1 at (5000, 0).  Each net's via stands 600 above
# a circle's centre, 148 into it; the Top wire leaving the via ends under
# it, its round end 23 from the circle where 150 is asked.  The user's
# editor holds that end as a track of its own: the via and the wire end
# each conflict with the keepout, four conflicts, as the oracle counts.
check
report conflicts conflicts.txt
quit
