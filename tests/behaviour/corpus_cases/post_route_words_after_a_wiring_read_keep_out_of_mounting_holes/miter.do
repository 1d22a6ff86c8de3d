# The same for the corner pass, in a fresh program.
miter
check
quit
