# E's template runs from pad U1 up to a via standing off the via grid
# (50) and on to J1 on the other layer.  Copied onto G, the via copy would
# stand off the grid too: it is set on the grid in the way its wire runs,
# where X1's pad leaves it no room at the first grid point, so one grid
# step further; the wires either side are re-joined to it.  Picked again,
# the template copied onto F puts the via at the first grid point, where
# nothing stands.  Six undos give the wiring before byte for byte, six
# redos the copies; check finds no conflict either side.
check
write wire before.w
mode copying
edit_pick_copy 300 250
edit_copy 300 250
edit_copy 1000 700
edit_pick_copy 300 250
edit_copy 300 250
edit_copy 300 700
write wire copied.w
undo
undo
undo
undo
undo
undo
write wire undone.w
redo
redo
redo
redo
redo
redo
write wire redone.w
check
quit
