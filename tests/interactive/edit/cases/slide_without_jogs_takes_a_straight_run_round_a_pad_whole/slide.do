# A and B are the same wire 400 apart, each with a pad of net P above its
# last segment.  Sliding the middle segment (north-east on y = x - 200) 40
# north-west lengthens the last segment back along its line from 500 to
# 420, under the pad (470..490 x 310..330 for A): 5 from it where 8 are
# asked.  A is slid with jogs allowed (as a session starts): the straight
# piece goes over the corner of the diamond of sides at 45 degrees round
# the pad, 25.5 = ceil(sqrt 2 x (8 + 10)) out from the pad's box along the
# axes (moved out a unit more to whole points): 454.4,300 to 480,274.4 to
# 505.6,300.  B is slid with jogs not allowed: the piece takes no slanted
# jog but goes round the box of the diamond's corners (434.4..525.6 x
# 674.4..765.6) and of its own line (420..500 on y = 700), north, the way
# the slide leans, over whole onto y = 765.6, joined back straight up and
# down.
check
edit_pick_move 400 200
edit_move 360 240
edit_allow_jog off
edit_pick_move 400 600
edit_move 360 640
write wire slid.w
check
quit
