# Rings of VDD and GND in the free channels beside both blocks: bands along
# x on M1 below and above them, bands along y on M2 left of, between and
# right of them, a via wherever a net's two bands cross, and the ends beyond
# the corners trimmed. GND, listed last, runs at each band's top or right
# edge, VDD its offset below or left of it.
proute ring (net VDD GND) (primary_layer M1 M2) (components U1 U2)
check
write wire ring.w
quit
