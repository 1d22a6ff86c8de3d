# Q1's pads escape to vias marked as fanout vias.  N4 runs from T4 to T7
# through a via that joins TOP to TOP only.  Picked by its body, Q1 is the
# template; a click on Q2 repeats both escapes there: the via copies carry
# the fanout mark, and N4, which received a copy, is tidied: its via that
# joins nothing across layers becomes a plain point, and the two wires
# that met at it one wire.  The escape vias stay, though all their copper is on TOP:
# their connections are still to go on from them.  Undo takes the copies
# and the tidying back together (undone.w is before.w); redo gives both
# again (redone.w is fanned.w).  A single copy of N1's escape onto Q2-1
# marks its via alike and leaves N4, which it did not reach, as it was.
write wire before.w
mode copying
edit_pick_copy 300 300
edit_copy 800 300
write wire fanned.w
undo
undo
write wire undone.w
redo
redo
write wire redone.w
undo
undo
edit_pick_copy 250 340
edit_copy 750 300
write wire single.w
undo
undo
write wire undone_single.w
check
quit
