# SIG2 by hand from R2-1 to U1-3, its last run down beside the pads of
# U1-1 (VCC) and U1-2 (SIG1), 5 from them where the clearance is 8: with
# the push option off that run is refused and only the first one stands;
# with it on (as it starts) the run is bent off the two pads by the
# clearance and the route reaches U1-3 with no conflict.  Any word but
# "on" sets the option off, with no complaint.
edit_autopush off
edit_pick 500 960
edit_irt_pt 1100 960
edit_irt_pt 1100 725
write wire refused.w
edit_abort
edit_autopush on
edit_pick 500 960
edit_irt_pt 1100 960
edit_irt_pt 1100 725
edit_irt_pt 1150 725
check
write wire bent.w
edit_autopush sideways
