# C runs north-east on y = x.  The via of V at 430,370 grows from 20 to 60
# mil square (400..460 x 340..400): its corner at 400,400 stands on C's
# line.  Its expel pushes C north-west, across C's own line, the side C
# lies on: C goes round the diamond of sides at 45 degrees round the via,
# each 25.5 = ceil(sqrt 2 x (8 clearance + 10 width)) out from the via's
# box along the axes, moved out a unit more to whole points (x + y from
# 688.4 to 885.6, x - y from -25.6 to 145.6), along its far side on
# y = x + 25.6, 13.1 from the via's corner where 8 are asked: in at
# 357.2,357.2, out at 442.8,442.8.  Pushed at 45 degrees nothing moved
# before, and the change answered "Can't fit via with new parameters in
# old location."
check
edit_change_via_params (via_type viaB)
edit_change_via 430 370
check
write wire changed.w
quit
