# The design of the diagonal slide that pushes: A's middle segment on
# y = x - 200, C's 42 mil beside it on y = x - 140.  Slid 20 north-west
# with jogs not allowed, A's new segment (260,100 to 460,300) pushes C
# round the box over that segment grown by their spacing, 18 (8 + 5 + 5):
# 242..478 x 82..318.  C takes no jog beside A's slanted segment: it
# leaves its horizontal leg at 242, runs up the box's west side to 318,
# along its top and joins its vertical leg at 440,318.  With jogs allowed
# C runs at 45 degrees beside A instead.
edit_allow_jog off
check
edit_pick_move 400 200
edit_move 380 220
write wire slid.w
check
quit
