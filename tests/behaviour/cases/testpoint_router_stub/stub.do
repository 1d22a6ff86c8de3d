testpoint
report testpoint stub.rpt
check
write wires stub.w
quit
