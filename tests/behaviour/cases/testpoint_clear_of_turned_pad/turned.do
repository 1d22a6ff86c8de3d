# U1's pad is turned 45 degrees: the pieces it is routed with lie inside
# its slanted sides and leave its corners bare.  A test via on N's wire at
# 1085 380 keeps clear of those pieces but comes within 20 of the pad's
# corner, which the check measures against the pad's outline.  The pass
# puts the test point where it keeps clear of the outline, and the check
# after it finds no conflict.
check
testpoint
write wires (include testpoint) turned.w
check
quit
