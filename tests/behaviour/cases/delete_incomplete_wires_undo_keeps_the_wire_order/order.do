# SB's loose wire lies in the net's list between the wires that join its
# pins.  Undoing the delete of the incomplete wires puts the loose wire
# back in its place: the net is written as it was before the delete.
write wire before.w
delete incomplete_wires
write wire deleted.w
undo
write wire undone.w
quit
