# SIG1 by hand from R1-2 to U1-2: two route points, then a click on the
# target pad closes the connection; the check finds one unrouted less.
check
edit_pick 5400 5000
edit_irt_pt 8000 5000
edit_irt_pt 8000 7750
edit_irt_pt 11500 7750
check
write wire r.w
