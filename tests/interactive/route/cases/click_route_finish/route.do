# SIG1 by hand from R1-2 to one route point, then the maze search routes
# the rest to U1-2: the file holds one path from pin to pin, and the net is
# joined (one unconnection fewer once the check has counted).
check
report status before.rpt
sh grep Unconnections before.rpt
edit_pick 540 500
edit_irt_pt 800 500
edit_finish
write wire r.w
check
report status after.rpt
sh grep Unconnections after.rpt
