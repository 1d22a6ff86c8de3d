# A path of two vertices, then another mode: leaving "mode edit polygon"
# forgets the path, so that back in the mode a click starts a new polygon.
mode edit polygon
demo_event 0 1 100 100 1 0 0 0 0
demo_event 0 2 100 100 1 0 0 0 0
demo_event 0 1 400 100 1 0 0 0 0
demo_event 0 2 400 100 1 0 0 0 0
mode measure
mode edit polygon
demo_event 0 1 100 400 1 0 0 0 0
demo_event 0 2 100 400 1 0 0 0 0
# Undo takes back that start and both switches: the path is back, and the
# clicks go on with it to a closed polygon.
undo
undo
undo
demo_event 0 1 400 200 1 0 0 0 0
demo_event 0 2 400 200 1 0 0 0 0
demo_event 0 1 100 200 1 0 0 0 0
demo_event 0 2 100 200 1 0 0 0 0
demo_event 0 1 100 100 1 0 0 0 0
demo_event 0 2 100 100 1 0 0 0 0
write session drawn.ses
