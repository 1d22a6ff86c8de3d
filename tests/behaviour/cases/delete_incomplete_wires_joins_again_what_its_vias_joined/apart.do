# No wire joins S1 and S2: a loose wire of SB lies between two vias, and
# the net's connections run from S1 to one via and from the other to S2.
# Deleting the incomplete wires takes the loose wire and both its vias, and
# S1 is joined to S2 by a connection again: SB keeps one unconnection, GND
# its own.  Undo gives back the loose wire, its vias and their
# connections; redo takes them again.
report status before.sts
delete incomplete_wires
report status deleted.sts
write wire deleted.w
undo
report status undone.sts
write wire undone.w
redo
write wire redone.w
quit
