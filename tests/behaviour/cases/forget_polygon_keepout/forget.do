# The keepout is a polygon object with a window: its polygon goes with it
# and comes back, window and all, with undo and redo.
forget keepout K1
report keepouts gone.rpt
undo
report keepouts back.rpt
redo
report keepouts redone.rpt
undo
check
# Forgotten for good once the history goes: nothing of it may stay behind.
forget keepout K1
check
quit
