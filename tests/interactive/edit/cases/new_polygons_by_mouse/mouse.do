# A click on empty space starts a polygon, each click adds a vertex and
# the click back on the first closes it; the release of that click starts
# nothing new.
mode edit polygon
demo_event 0 1 100 100 1 0 0 0 0
demo_event 0 2 100 100 1 0 0 0 0
demo_event 0 1 400 100 1 0 0 0 0
demo_event 0 2 400 100 1 0 0 0 0
demo_event 0 1 400 200 1 0 0 0 0
demo_event 0 2 400 200 1 0 0 0 0
demo_event 0 1 100 200 1 0 0 0 0
demo_event 0 2 100 200 1 0 0 0 0
demo_event 0 1 100 100 1 0 0 0 0
demo_event 0 2 100 100 1 0 0 0 0
# A drag makes a rectangle.
demo_event 0 1 1700 1200 1 0 0 0 0
demo_event 0 2 1800 1300 1 0 0 0 0
# Three clicks and "Finish Polygon" close the path through a corner.
demo_event 0 1 600 1100 1 0 0 0 0
demo_event 0 2 600 1100 1 0 0 0 0
demo_event 0 1 900 1100 1 0 0 0 0
demo_event 0 2 900 1100 1 0 0 0 0
demo_event 0 1 900 1200 1 0 0 0 0
demo_event 0 2 900 1200 1 0 0 0 0
edit_poly_finish
# The next click after the finish starts a polygon again.
demo_event 0 1 1100 900 1 0 0 0 0
demo_event 0 2 1100 900 1 0 0 0 0
edit_poly_abort
write session drawn.ses
