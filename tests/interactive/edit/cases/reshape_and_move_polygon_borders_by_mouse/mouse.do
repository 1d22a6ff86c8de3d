read wire plane.w
# In the edit polygon mode a click on a border starts a path; each click
# adds a point, and the click back on a border re-shapes the polygon.
mode edit polygon
demo_event 0 1 1300 500 1 0 0 0 0
demo_event 0 2 1300 500 1 0 0 0 0
demo_event 0 4 1300 650 1 0 0 0 0
demo_event 0 1 1300 700 1 0 0 0 0
demo_event 0 2 1300 700 1 0 0 0 0
demo_event 0 1 1450 700 1 0 0 0 0
demo_event 0 2 1450 700 1 0 0 0 0
demo_event 0 1 1450 500 1 0 0 0 0
demo_event 0 2 1450 500 1 0 0 0 0
write session grown.ses
# A path inside leaves two areas: the next click picks the one to keep.
demo_event 0 1 1100 100 1 0 0 0 0
demo_event 0 2 1100 100 1 0 0 0 0
demo_event 0 1 1100 300 1 0 0 0 0
demo_event 0 2 1100 300 1 0 0 0 0
demo_event 0 1 1200 300 1 0 0 0 0
demo_event 0 2 1200 300 1 0 0 0 0
demo_event 0 1 1200 100 1 0 0 0 0
demo_event 0 2 1200 100 1 0 0 0 0
demo_event 0 4 1400 400 1 0 0 0 0
demo_event 0 1 1400 400 1 0 0 0 0
demo_event 0 2 1400 400 1 0 0 0 0
write session notched.ses
# In the slide mode a click within three pixels of a border (a pixel is a
# unit without a view) picks it at its foot on the border; the drag and the
# release move it.
mode slide
demo_event 0 1 1600.2 300.1 1 0 0 0 0
demo_event 0 2 1600.2 300.1 1 0 0 0 0
demo_event 0 1 1600.2 300.1 1 0 0 0 0
demo_event 0 4 1650 320 1 0 0 0 0
demo_event 0 4 1700 340 1 0 0 0 0
demo_event 0 2 1700 340 1 0 0 0 0
write session moved.ses
