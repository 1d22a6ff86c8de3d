# The pin's pad is built of two overlapping rectangles side by side, both
# under the 30 mil stripe.  The crossing of the first rectangle grows over
# the second, so the via array stands at the centre of the whole pad
# (300, 300), not of the first rectangle alone (295, 300).
proute stripe (net VDD) (layer M2) (direction horizontal) (first_offset 285) (gap 400)
proute via_on_mesh (net VDD) (component U1)
check
write wire pad.w
quit
