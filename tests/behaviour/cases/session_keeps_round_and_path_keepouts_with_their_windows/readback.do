# Read back, the session gives the same keepouts and writes them again the
# same.
report keepouts read.rpt
write session again.ses
quit
