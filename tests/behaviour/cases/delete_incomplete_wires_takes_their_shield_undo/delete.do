# SB's wire between S1 and S2 and a loose wire of SB between two vias are
# both shielded by GND; neither shield is tied down.  Deleting the
# incomplete wires takes the loose wire, the shield round it and both its
# vias; the shield of the wire between the pins stays.  One undo gives back
# the loose wire with its shield and vias as they were, redo takes them
# again.  Deleting the redundant wires, which deletes the incomplete wires
# after the loops, does the same.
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
