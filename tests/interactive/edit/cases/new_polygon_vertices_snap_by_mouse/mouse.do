# On a manufacturing grid of 5 mil with the diagonal snap angle, each
# click of a new polygon goes onto the grid, kept to the vertical, the
# horizontal or a diagonal through the vertex before it: the first click
# starts the polygon at (100, 100), the next ones add (400, 100),
# (400, 250), (245, 405) up the falling diagonal and (100, 405), and the
# click beside the first vertex closes the polygon on it.  The journal
# holds the snapped vertices.
grid manufacturing 5
mode edit polygon
demo_event 0 1 101.3 98.8 1 0 0 0 0
demo_event 0 2 101.3 98.8 1 0 0 0 0
demo_event 0 1 401.2 120 1 0 0 0 0
demo_event 0 2 401.2 120 1 0 0 0 0
demo_event 0 1 390 252.2 1 0 0 0 0
demo_event 0 2 390 252.2 1 0 0 0 0
demo_event 0 1 245 410 1 0 0 0 0
demo_event 0 2 245 410 1 0 0 0 0
demo_event 0 1 99.2 404 1 0 0 0 0
demo_event 0 2 99.2 404 1 0 0 0 0
demo_event 0 1 102 101.9 1 0 0 0 0
demo_event 0 2 102 101.9 1 0 0 0 0
write session drawn.ses
