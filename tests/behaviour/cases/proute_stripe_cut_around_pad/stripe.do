# A horizontal GND stripe on M1 runs through both VDD pads: it is cut into
# three pieces, each keeping the clearance (8) to the pads on both sides.
proute stripe (net GND) (layer M1) (direction horizontal) (first_offset 285) (gap 400)
check
write wire stripe.w
quit
