# A wall between A and B has two gaps: the nearer one (y 310 to 390) holds
# no line of the 100 mil wire grid where a wire's centre fits, the farther
# one (780 to 820) holds the line 800. A run across the grid's lines pays the
# off-grid cost, so the space-tile router passes through the farther gap,
# and the tracer lays the runs across a window on the grid's lines (the run
# through the gap at y 800).
spaceroute 2
check
report status status.txt
write wire routed.w
quit
