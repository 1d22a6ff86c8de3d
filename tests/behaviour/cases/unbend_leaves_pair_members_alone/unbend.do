# Two pairs step sideways in a jog before a 45-degree run; in the second
# pair one member's wiring is fixed.  Bend removal works on one wire at a
# time: a member straightened alone would leave its partner stepping beside
# it, so it leaves the members of a pair as they are (the corner pass takes
# a pair's jogs out of both members together).
read wire jogs.w
unbend
check
write wire unbent.w
quit
