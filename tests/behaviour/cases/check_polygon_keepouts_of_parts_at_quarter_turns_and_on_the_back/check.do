# Two parts carry the image's chamfered polygon keepout on Top (x -5500..5500,
# y 2300..8400 in the image).  U1 stands at (10000, 0) turned a quarter
# clockwise: its keepout lies over x 12300..18400, y -5500..5500, crossed
# by IN's wire and holding VIN's via.  U2 stands at (-10000, 0) on the
# back: its keepout is mirrored onto Bottom over x -15500..-4500, y
# 2300..8400, crossed by BACKIN's wire.  FAR's wire and via and BACKFAR's
# wire lie between the two parts and the board's origin, clear of both
# keepouts: three conflicts, as the oracle counts them.
report keepouts keepouts.txt
check
report conflicts conflicts.txt
quit
