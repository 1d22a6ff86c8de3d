# U3 of net B has no connection of its own: its wire to U5 is routed and
# the net's connection runs from U5 to U4.  A copy of A's route clicked on
# U3 makes the connection from U3 to U4 (the pad where A's end stands from
# its start), taking the way through U5 in its place, and copies A onto it:
# the net is then complete (the status report owes no connection).  With A
# picked again a click on U3 finds U3's way to U4 routed and nothing to
# copy onto.  Four undos give the wiring before byte for byte, four redos
# the copy.  Changing the pick mode is a command of its own that drops the
# template (a copy then has none) and is undone like any other: the
# template comes back and the next click copies again.
check
write wire before.w
mode copying
edit_pick_copy 300 200
edit_copy 200 600
write wire copied.w
report status copied.rpt
edit_pick_copy 300 200
edit_copy 200 600
undo
undo
undo
undo
write wire undone.w
redo
redo
redo
redo
write wire redone.w
undo
undo
edit_pick_copy_mode group
edit_copy 200 600
undo
undo
edit_copy 200 600
write wire again.w
check
quit
