# On a manufacturing grid of 5 mil, the keepout's right border at x 1600
# dragged in the slide mode and let go at x 1652.4 lands on the grid at
# 1650, the drop the journal holds.
grid manufacturing 5
mode slide
demo_event 0 1 1600 300 1 0 0 0 0
demo_event 0 2 1600 300 1 0 0 0 0
demo_event 0 1 1600 300 1 0 0 0 0
demo_event 0 4 1631.3 310 1 0 0 0 0
demo_event 0 4 1652.4 320 1 0 0 0 0
demo_event 0 2 1652.4 320 1 0 0 0 0
write session dragged.ses
