# SB's loose wire between two vias crosses NV's wire: the check counts one
# crossover and marks it.  Deleting the incomplete wires takes the loose
# wire and its vias, and its check finds nothing.  Undo gives back the
# loose wire: the status counts its crossover and its two vias again, and
# the conflict report lists the crossover's marker; redo takes them again.
# Deleting the redundant wires, which deletes the incomplete wires after
# the loops, keeps them the same way.  The crossover's marker, made again
# by each undo, goes with the loose wire when a later delete takes the wire
# once more: a second delete and undo of SB finds it whole.
check
report conflicts checked.rpt
delete incomplete_wires
report status deleted.sts
report conflicts deleted.rpt
undo
report status undone.sts
report conflicts undone.rpt
redo
report status redone.sts
report conflicts redone.rpt
undo
delete redundant_wires
report status redundant_deleted.sts
undo
report status redundant_undone.sts
report conflicts redundant_undone.rpt
delete net SB
undo
delete net SB
undo
report status twice_undone.sts
quit
