# The same rings with M1 the only primary layer: both directions run on M1,
# and where GND, listed last and so laid first, meets a VDD ring it jumps
# onto M2 from a via short of the crossing to the via at the end of that
# side; VDD then meets nothing of GND on M1 and stays there.
proute ring (net VDD GND) (primary_layer M1) (jumper_layer M2) (components U1 U2)
check
write wire ring.w
quit
