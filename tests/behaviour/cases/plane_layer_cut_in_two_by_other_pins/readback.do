# The session read back into a fresh run owes what the run that wrote
# it reported.
check
quit
