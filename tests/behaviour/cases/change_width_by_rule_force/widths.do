# With force every wire takes the width of its rules, the thin wire and
# the other net's wire above it too, though they then come within 75 of
# each other: the conflict check that ends the command counts them.
check
change_width_by_rule force
write wire out.w
quit
