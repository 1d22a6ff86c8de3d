# A click that would make the path cross itself is refused and left out
# of the journal; the path goes on from the vertex before it.
mode edit polygon
demo_event 0 1 1300 500 1 0 0 0 0
demo_event 0 2 1300 500 1 0 0 0 0
demo_event 0 1 1300 700 1 0 0 0 0
demo_event 0 2 1300 700 1 0 0 0 0
demo_event 0 1 1300 600 1 0 0 0 0
demo_event 0 2 1300 600 1 0 0 0 0
demo_event 0 1 1450 700 1 0 0 0 0
demo_event 0 2 1450 700 1 0 0 0 0
demo_event 0 1 1250 600 1 0 0 0 0
demo_event 0 2 1250 600 1 0 0 0 0
# Cancelling drops the path: the click back on the border then starts a
# new one instead of closing it.
edit_poly_abort
demo_event 0 1 1450 500 1 0 0 0 0
demo_event 0 2 1450 500 1 0 0 0 0
demo_event 0 1 1450 650 1 0 0 0 0
demo_event 0 2 1450 650 1 0 0 0 0
demo_event 0 1 1500 650 1 0 0 0 0
demo_event 0 2 1500 650 1 0 0 0 0
demo_event 0 1 1500 500 1 0 0 0 0
demo_event 0 2 1500 500 1 0 0 0 0
write session grown.ses
