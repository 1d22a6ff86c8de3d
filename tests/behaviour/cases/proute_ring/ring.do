# Rings of VDD and GND around both blocks: horizontal sides on M1, vertical
# sides on M2, vias at the corners; GND, listed last, is the outer ring.
proute ring (net VDD GND) (primary_layer M1 M2) (components U1 U2)
check
write wire ring.w
quit
