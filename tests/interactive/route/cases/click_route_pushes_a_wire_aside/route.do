# SIG1 by hand from R1-2 to U1-2, then SIG2 round it from R2-1 to U1-3,
# its run up at x 810 laid over SIG1's at x 800: SIG1's run is pushed west
# to x 792 (SIG2's edge 805 less the clearance 8 and half a width 5), and
# where SIG2 turns east at y 725 it steps back to x 800 at y 743, clear by
# the clearance; no conflict is left.
edit_pick 540 500
edit_irt_pt 800 500
edit_irt_pt 800 775
edit_irt_pt 1150 775
edit_pick 500 960
edit_irt_pt 400 960
edit_irt_pt 400 450
edit_irt_pt 810 450
edit_irt_pt 810 725
edit_irt_pt 1150 725
check
write wire pushed.w
