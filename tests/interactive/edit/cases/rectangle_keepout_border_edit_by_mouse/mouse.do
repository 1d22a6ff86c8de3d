# A plain rectangle keepout has no border edges: a click on its upper
# border in the edit polygon mode makes it a polygon of edges, and the
# re-shape starts from the edge clicked.
mode edit polygon
demo_event 0 1 1300 500 1 0 0 0 0
demo_event 0 2 1300 500 1 0 0 0 0
write session picked.ses
# A path out of the keepout and back onto the same edge grows it.
demo_event 0 1 1300 700 1 0 0 0 0
demo_event 0 2 1300 700 1 0 0 0 0
demo_event 0 1 1450 700 1 0 0 0 0
demo_event 0 2 1450 700 1 0 0 0 0
demo_event 0 1 1450 500 1 0 0 0 0
demo_event 0 2 1450 500 1 0 0 0 0
write session reshaped.ses
# Undone step by step, the keepout is a rectangle again.
undo
undo
undo
undo
write session undone.ses
# Picked and cancelled, the keepout stays a polygon of the same outline.
demo_event 0 1 1600 300 1 0 0 0 0
demo_event 0 2 1600 300 1 0 0 0 0
edit_poly_abort
write session cancelled.ses
# So does a rectangle of copper drawn by a drag, picked on its upper border.
demo_event 0 1 100 1100 1 0 0 0 0
demo_event 0 2 300 1300 1 0 0 0 0
write session plane_drawn.ses
demo_event 0 1 200 1300 1 0 0 0 0
demo_event 0 2 200 1300 1 0 0 0 0
edit_poly_abort
write session plane_picked.ses
