# The pair of the column case on a 10 mil wire grid, at a pitch of three
# grid steps (width 8, gap 22): a fat wire on the grid would put both
# members half a step off it.  While the fat wire is searched its layers'
# grids move by half a step, so its centre line runs between grid lines
# and both members, split off it at half the pitch, run on grid lines
# (x 540/570 and 690/720 mil, y 990/1020; without the move 545/575,
# 685/715, 985/1015).  Only the legs out of the pins, whose middle is no
# grid line, stay off it.
route 5
clean 2
check
write wire pair.w
quit
