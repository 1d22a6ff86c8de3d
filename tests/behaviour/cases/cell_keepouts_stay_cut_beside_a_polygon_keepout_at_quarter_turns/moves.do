# Loaded with -nocutout, so that the keepouts stand whole until the cut.
# Cell U1 carries two keepouts: a rectangle over the cell on M1 and a
# triangle over its lower half on M2.  The M1 wire of N1 starts just above
# pin A, within clearance of the rectangle's top edge: one conflict until
# the cut opens the rectangle round the pin.  The cut leaves the triangle,
# far from the pin, a whole polygon.  The M2 wire stands clear of the
# triangle at the cell's first turn and inside it a quarter turn on.
check
cut_keepout 10
check
# A quarter turn takes the triangle over the M2 wire and the rectangle's
# cut away from the M1 wire: two conflicts.
place U1 300 300 front 90
check
# Turned back, the rectangle is still the cut one beside the triangle
# built anew: no conflict, and none after a half turn and back either.
place U1 300 300 front 0
check
place U1 300 300 front 180
place U1 300 300 front 0
check
# Moves undone and redone place the cell again: the quarter turn and back
# undone twice and redone twice keep the cut as well.
place U1 300 300 front 90
place U1 300 300 front 0
undo
undo
redo
redo
write placement cells.plc
check
quit
