# A's middle segment runs north-east on y = x - 200, C's 42 mil beside it on
# y = x - 140.  Sliding A's segment 20 north-west (onto y = x - 160) brings
# it 14 from C, where 18 are asked (8 + 5 + 5): C is pushed north-west at
# 45 degrees, along A's new segment at their spacing (y = x - 134.4,
# 18.1 from A), its horizontal and vertical legs taken up to meet it.
# Before, a diagonal slide that met a wire answered "No available moves."
check
edit_pick_move 400 200
edit_move 380 220
write wire slid.w
check
quit
