route 1
write wires plain.w
quit
