# Alone, the two pads join by a straight wire.  Three fence rectangles make
# one U-shaped area round both pads that leaves the straight way out: the
# route keeps inside the fence and runs down, across and up again.
fence 400 200 800 800
fence 400 200 1600 400
fence 1200 200 1600 800
route 3
write wire fenced.w
quit
