# SA runs at 45 degrees from 500,500 to 700,700; SB runs east at y = 720,
# 20 above SA's end, where 18 is needed (clearance 8 and two half widths
# of 5).  SA widened to 20 needs 23, and pushes SB north out of the box
# it must keep out of (SA's box grown by 8 + 5: 477..723).  With jogs
# allowed (not at 45 degrees) SB goes round that box: up 3 at its west
# side, along its top.  With jogs at 45 degrees SB keeps beside SA's line
# instead: that line moved 32.6 west (ceil(23 sqrt 2) in tenths, 23.05
# from it) cuts the box's north-west corner off, so SB leaves its line
# at 687.4, rises 3 at 45 degrees to the top at 690.4,723 and goes round
# the rest of the box; no conflict is left.
edit_change_wire_params (width 20)
edit_allow_jog on
edit_change_wire 600 600
write wire round.w
undo
edit_allow_jog diag
edit_change_wire 600 600
write wire beside.w
check
quit
