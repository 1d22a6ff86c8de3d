# SIG and SIG2 cross with their GND loops tied by vias where the loops
# cross; X's protected wire runs beside one piece of SIG's loop and is in
# conflict with it alone.  Deleting the conflicts takes that loop piece
# only: SIG keeps its wire and the rest of its shield, and the tie-down
# vias still join the other loops.  Undo gives the board back byte for byte,
# redo takes the same piece again, and after the undo the segment form
# leaves the loop piece as it leaves every shield wire.
check
write wire read.w
delete conflicts
write wire conflicts.w
undo
write wire undone.w
redo
write wire redone.w
undo
check
delete conflicts -segment
write wire segment.w
undo
write wire segment_undone.w
quit
