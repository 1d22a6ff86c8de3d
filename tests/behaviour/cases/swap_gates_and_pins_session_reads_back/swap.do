swap gates
swap pins
report swap swapped.rpt
write session swapped.ses
write placement swapped.plc
write network swapped.net
quit
