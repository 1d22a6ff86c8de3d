# The wire leaves the oblong pad east along its long side and turns north
# at 100.  The exit's diagonal starts inside the pad at (30 0), whence it
# leaves across the pad's corner, with a stub from the pad's centre: its
# touch of the pad it leaves does not refuse it, and the exit is cut there
# rather than at the corner.
miter
check
write wire mitred.w
quit
