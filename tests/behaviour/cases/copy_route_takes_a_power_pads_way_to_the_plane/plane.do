# The pads of GND ask each for its way to the plane (a connection looping
# on the pad).  U1's way is a short wire to a via on the plane; copied onto
# U2 and then (from U2's copy) onto U3, each copy's via lands on the plane
# and the pad's loop gives way to the copy: the status report owes no
# connection of U2 or U3, and no connection runs back from a via to its
# pad.  Three undos give the wiring before byte for byte, three redos the
# copies and the same report; check finds no conflict.
report status before.rpt
write wire before.w
mode copying
edit_pick_copy 200 350
edit_copy 500 400
edit_copy 800 400
write wire copied.w
report status copied.rpt
undo
undo
undo
write wire undone.w
report status undone.rpt
redo
redo
redo
write wire redone.w
report status redone.rpt
check
quit
