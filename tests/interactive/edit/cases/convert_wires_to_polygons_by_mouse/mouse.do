write wire start.w
# A typed click on A's first segment makes that segment a polygon of A;
# undo gives the wire back as it was.
convert_segment_to_polygon 600 300 600 300
write wire segment.w
undo
write wire segment_undone.w
# Nothing under the point: nothing changes.
convert_segment_to_polygon 1000 900 1000 900
# In the convert mode a shift-click on A's middle segment takes its whole
# wire: its four segments become one polygon of A.
mode convert_wire_to_polygon
demo_event 0 1 1200 600 1 1 0 0 0
demo_event 0 2 1200 600 1 1 0 0 0
write wire whole_wire.w
# A plain box over B's segment converts that segment alone.
demo_event 0 1 700 1050 1 0 0 0 0
demo_event 0 4 800 1150 1 0 0 0 0
demo_event 0 2 800 1150 1 0 0 0 0
write wire both.w
