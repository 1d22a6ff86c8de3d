# The keepout is an L: its inner upright border at x 1400 runs from y 300
# to 500, and the outer corners stand at x 1600.  Dragged by the mouse in
# the slide mode, a border let go two mils short of the corners' level
# stops where it is let go.
mode slide
demo_event 0 1 1400 400 1 0 0 0 0
demo_event 0 2 1400 400 1 0 0 0 0
demo_event 0 1 1400 400 1 0 0 0 0
demo_event 0 4 1500 410 1 0 0 0 0
demo_event 0 4 1598 420 1 0 0 0 0
demo_event 0 2 1598 420 1 0 0 0 0
write session short.ses
# Let go within five pixels of it (a pixel is a unit, a tenth of a mil,
# without a view), the border lands on that level and the notch is gone.
demo_event 0 1 1598 400 1 0 0 0 0
demo_event 0 2 1598 400 1 0 0 0 0
demo_event 0 1 1598 400 1 0 0 0 0
demo_event 0 4 1599 410 1 0 0 0 0
demo_event 0 4 1599.7 420 1 0 0 0 0
demo_event 0 2 1599.7 420 1 0 0 0 0
write session filled.ses
