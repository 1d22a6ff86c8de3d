write wire original.w
mode delete wire
# A release that follows no press reaches no handler.
demo_event 0 2 800 600 1 0 0 0 0
# A press and a release at one point: the click deletes the wire there.
demo_event 0 1 800 600 1 0 0 0 0
demo_event 0 2 800 600 1 0 0 0 0
write wire clicked.w
undo
# A drag: the release gets the press point, so the box is deleted.
demo_event 0 1 100 100 1 0 0 0 0
demo_event 0 4 1000 900 1 0 0 0 0
demo_event 0 2 1900 900 1 1 0 0 0
write wire boxed.w
# An event that is cut short is refused.
demo_event 0 1 800 600
