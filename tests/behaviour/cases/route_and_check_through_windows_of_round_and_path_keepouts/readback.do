# Read back, the session keeps the windows: the same conflict, the
# keepouts listed and the wires and the session written again the same.
check
report keepouts read.rpt
write wire again.w
write session again.ses
quit
