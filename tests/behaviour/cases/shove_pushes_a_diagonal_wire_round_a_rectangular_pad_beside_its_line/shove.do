# C runs north-east 14 mil beside A on y = x - 180, where 18 are asked.
# Shoved off A straight across A's line (y = x - 174.4), C's new stretch
# comes 5.2 from P1's pad (370..410 x 250..270), where 8 are asked: it goes
# round the pad north-west along the diamond of sides at 45 degrees round
# it (x + y from 594.4 to 705.6): out across its line at 384.4,210, along
# the far side on y = x - 74.4, 18.1 from the pad's corner at 370,270 (8
# clearance and the wire's width), and back at 440,265.6.  Round the pad's
# box it went west along y = 237, up x = 357 and along y = 283 instead.
check
shove
check
write wire moved.w
quit
