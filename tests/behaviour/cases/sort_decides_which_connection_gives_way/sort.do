sort length
route 5
write wire shortest.w
delete all wires
sort length down
route 5
write wire longest.w
quit
