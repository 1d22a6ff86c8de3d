# The same pair with J2 150 mil from J1: the stretch is nothing as it comes,
# and the members join J2's pins from their vias the same way.
route 1
check
write wire nearer.w
quit
