# N1 at y = 560 slides down to y = 500 and pushes N3 (at 490) south onto a
# row of N7's pads, 50 apart at y = 470.  The push does not move pads: N3
# goes round each pad's box (the pad grown by 8 + 5) on its far side.
# Between two boxes N3 would come back up for 14, a notch the tidying
# after the push cuts: N3 runs under the whole row at 452, clear of every
# pad and of N1.
check
edit_pick_move 700 560
edit_move 700 500
write wire slid.w
check
quit
