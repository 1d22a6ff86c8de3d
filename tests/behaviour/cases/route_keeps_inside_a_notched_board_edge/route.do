route 3
clean 1
check
write wires notch.w
quit
