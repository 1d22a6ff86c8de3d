# A of the hand wiring runs over the pad of B, too close to it.  A plain
# fanout escapes F's pads and leaves the conflict standing; asked with
# fanout_shover, the fanout made again pushes A round the pad (and C and D
# round A), and the board is clean.
fanout
check
delete net F
set fanout_shover 1
fanout
check
write wire pushed.w
quit
