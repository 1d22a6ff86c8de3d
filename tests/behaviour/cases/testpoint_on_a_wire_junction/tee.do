# TEE's three wires meet at a junction on the test grid, and the only point
# of the grid on its straight segments is that junction.  The junction
# becomes the test via: the wiring stays as it is, no stub is routed.  Undo
# gives the bare junction back; deleting the test points after a redo
# leaves the junction as it was too.
testpoint
write wires (include testpoint) tee.w
undo
write wires undone.w
redo
delete testpoints
write wires deleted.w
quit
