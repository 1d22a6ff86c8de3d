# Read back, every keepout keeps its form: the rectangles (one with a
# window) stay rectangles, the triangle a polygon.
write session again.ses
quit
