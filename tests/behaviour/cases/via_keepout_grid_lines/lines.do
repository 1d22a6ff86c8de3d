# The design's via keep-out grid puts a line on every 100 mil in x: the via
# at x 300 stands on one, the via at 450 between two.
check
report conflicts $/conflicts_x.rpt
# A y grid of 50 mil beside it catches the via at 450 550 too.
grid via_keepout 50 (direction y)
check
report conflicts $/conflicts_y.rpt
quit
