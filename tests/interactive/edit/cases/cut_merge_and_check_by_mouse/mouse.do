read wire planes.w
write wire start.w
# A box away from the crossing of SIG1 and SIG2 finds nothing; one over it
# marks the crossing.
mode check_area
demo_event 0 1 1500 200 1 0 0 0 0
demo_event 0 4 1700 400 1 0 0 0 0
demo_event 0 2 1700 400 1 0 0 0 0
demo_event 0 1 1150 250 1 0 0 0 0
demo_event 0 4 1250 350 1 0 0 0 0
demo_event 0 2 1250 350 1 0 0 0 0
# A box in the highlight mode journals the highlight of its area.
mode highlight
demo_event 0 1 750 1150 1 0 0 0 0
demo_event 0 4 800 1200 1 0 0 0 0
demo_event 0 2 800 1200 1 0 0 0 0
# The cut box dragged across SIG1's plane reports its size as it grows;
# the release splits the plane in two.
mode cut polygon
demo_event 0 1 850 1050 1 0 0 0 0
demo_event 0 4 900 1250 1 0 0 0 0
demo_event 0 4 950 1450 1 0 0 0 0
demo_event 0 2 950 1450 1 0 0 0 0
write wire cut.w
# The drag left the history alone: undo takes the cut back.
undo
write wire cut_undone.w
# A click cuts nothing.
demo_event 0 1 800 1200 1 0 0 0 0
demo_event 0 2 800 1200 1 0 0 0 0
# A box over SIG2's two overlapping rectangles makes them one.
mode merge poly_wire
demo_event 0 1 650 50 1 0 0 0 0
demo_event 0 4 1050 450 1 0 0 0 0
demo_event 0 2 1050 450 1 0 0 0 0
write wire merged.w
# A click on K1 and K2's overlap merges the two keepouts.
mode merge keepout
demo_event 0 1 250 1250 1 0 0 0 0
demo_event 0 2 250 1250 1 0 0 0 0
write session merged.ses
