# Vias no wire reaches, as the design is read.  GND's via in its F.Cu pour
# ties the pour to the GND plane: it stays, and the pour keeps that tie.
# GND's via in OTHER's pour is where the pads' open connections reach the
# plane: it stays for them.  LONE's via joins nothing and goes with the
# net's dangling wiring.
check
write wires stitched.w
quit
