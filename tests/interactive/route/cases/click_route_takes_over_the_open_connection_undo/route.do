# SIG1 joins R1-2 to U1-2 and U1-2 to U1-1.  The first is closed by clicks;
# picked again at R1-2, which has no connection left of its own, the route
# takes over the one still open (U1-2 to U1-1): it now runs from R1-2, and
# edit_finish routes it there (before, the pick left no connection to
# finish and edit_finish did nothing).
check
report status before.rpt
sh grep Unconnections before.rpt
edit_pick 540 500
edit_irt_pt 800 500
edit_irt_pt 800 775
edit_irt_pt 1150 775
write wire closed.w
edit_pick 540 500
edit_irt_pt 540 300
edit_finish
write wire finished.w
# Undo takes the finish, the click and the take-over back: the open
# connection runs from U1-2 again, as before the pick.
undo
undo
undo
write wire undone.w
# A pick in the middle of the closed route splits it there and takes the
# open connection over from the new junction; undo joins the route again.
edit_pick 800 600
edit_finish
write wire from_the_wire.w
undo
undo
write wire wire_undone.w
redo
redo
write wire redone.w
check
report status after.rpt
sh grep Unconnections after.rpt
# SIG1 is joined: a pick at R1-2 finds no connection to take over, and
# edit_finish says it cannot finish; with no route it has nothing to do.
# Neither stops the do file (before, both were bad commands).
edit_pick 540 500
edit_finish
edit_abort
edit_finish
write wire joined.w
