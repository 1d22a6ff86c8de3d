# SIG1 by hand from R1-2 to U1-2: two route points, then a click on the
# target pad closes the connection; the check finds one unrouted less.
check
edit_pick 540 500
edit_irt_pt 800 500
edit_irt_pt 800 775
edit_irt_pt 1150 775
check
write wire r.w
