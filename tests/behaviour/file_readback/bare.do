# The same board without its wiring, for the wiring kinds to be read into.
unprotect net GND
delete all wires (no_confirm)
delete testpoints
write session bare.ses
quit
