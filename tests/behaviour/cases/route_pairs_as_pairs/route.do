# Two pairs leave a connector on the top layer and end on bottom-layer pads
# 400 mil lower: each second member is laid beside the first at the pair's
# pitch, with its via beside the first one's.
route 5
check
write wire pairs.w
quit
