# SIG and SIG2 cross with their GND shields tied by vias where the loops
# cross; SIG also crosses X's protected wire.  Deleting the conflicts takes
# SIG's wire with its loops and the vias that tied them, as deleting the
# net does: no GND copper is left that shields nothing.  Deleting S2 takes
# the same.  Each undo gives the shielded board back byte for byte, and
# redo takes the same again.
shield
write wire shielded.w
delete conflicts
write wire conflicts.w
undo
write wire conflicts_undone.w
redo
write wire conflicts_redone.w
undo
delete component S2
write wire component.w
undo
write wire component_undone.w
redo
write wire component_redone.w
undo
delete net SIG
write wire net.w
quit
