# A's middle segment runs north-east on y = x - 200.  Sliding it 20
# north-west (onto y = x - 160) brings it 2.1 from the near corner of P1's
# pad (360..400 x 250..270), where 8 are asked.  The new segment goes
# round the pad on the side the slide leads to along the diamond of sides
# at 45 degrees round the pad (x + y from 584.4 to 695.6, x - y from 64.4
# up): out across its line where it meets the diamond, along the far side
# on y = x - 64.4, 18.1 from the pad's corner at 360,270 (8 clearance and
# the wire's width), and back, so that it runs beside its own line rather
# than round the corners of the pad's box.
check
edit_pick_move 400 200
edit_move 380 220
write wire slid.w
check
quit
