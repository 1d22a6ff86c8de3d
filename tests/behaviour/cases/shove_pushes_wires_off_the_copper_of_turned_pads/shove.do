# Three leads of parts turned 45 degrees (the last on the back), each with
# a wire of another net passing a corner a fraction of a mil short of the
# clearance: above the top corner, right of the right corner, below the
# bottom one.  The router holds a turned lead as slivers that stop short of
# its corners, so pushed from them the wire stayed short of the copper.
# Shoving pushes each wire once, from the lead's copper, to the side it
# lies on: every wire jogs out just past the clearance, and the check after
# counts nothing.
check
shove
check
write wire pushed.w
quit
