# SB is routed with a shield ring of GND round it, tied to G4.  Deleting
# SB takes the ring and its tie-down with it (no GND copper left that
# shields nothing); one undo gives back SB, its ring and the tie-down as
# they were, and redo takes them all again.  Deleting only the selected
# shield wires of SB takes the ring and its tie-down the same way.
route 10
write wire routed.w
delete net SB
write wire deleted.w
undo
write wire undone.w
redo
write wire redone.w
undo
select shielding SB
delete selected
write wire unshielded.w
undo
write wire shield_back.w
quit
