# The same for centring, in a fresh program.
center
check
quit
