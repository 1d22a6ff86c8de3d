# SB's wire between S1 and S2 and a loose piece of SB between two vias
# are both shielded by GND; neither shield is tied down.  Deleting the
# incomplete wires takes the loose piece and the shield round it; the
# shield of the wire between the pins stays.  The via at the piece's right
# end is still left behind without wires.  One undo gives back the piece
# with its shield and vias, redo takes them again.  Deleting the redundant
# wires, which deletes the incomplete wires after the loops, does the same.
shield
write wire shielded.w
delete incomplete_wires
write wire deleted.w
undo
write wire undone.w
redo
write wire redone.w
undo
delete redundant_wires
write wire redundant.w
quit
