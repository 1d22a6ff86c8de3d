# Both pins lie on y 14.25 and net A's class asks less clearance than the
# board. The oblong pad of no net below the line keeps the board's 0.6034,
# and a straight run along y 14.25 would pass it 0.601 away. The pad lies
# outside the reach of the class's clearance beside the run, so the router
# must look for obstacles as far as the largest clearance of the board.
route 1
check
write wire routed.w
quit
