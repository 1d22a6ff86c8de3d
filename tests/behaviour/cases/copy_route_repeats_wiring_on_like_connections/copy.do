# Three templates, each copied onto a like connection by a box on its
# start pad: A's bent route from pad to pad onto B, 12 wide as B's class
# asks where A is 10; C's pad-to-via fanout onto D, whose connection is
# split at the via copy (D keeps the via's connection to U8 unrouted); E's
# path from pad through a via to a pin, taken whole by a second click on
# the picked wire, onto F, with the layer change at the copied via.  G's
# copy would cross H's wire and is refused, leaving G as it was; a box on
# bare board finds no target.  Nine undos give the wiring before back
# byte for byte (undone.w is before.w), nine redos the copies (redone.w
# is copied.w), and check finds no conflict either side.
check
edit_copy 200 700
write wire before.w
mode copying
edit_pick_copy 300 200
edit_copy 1800 1300
edit_copy 200 1100
edit_copy 200 700
edit_pick_copy 800 230
edit_copy 800 700
edit_pick_copy 1300 250
edit_copy 1300 250
edit_copy 1300 700
write wire copied.w
undo
undo
undo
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
redo
redo
redo
write wire redone.w
check
quit
