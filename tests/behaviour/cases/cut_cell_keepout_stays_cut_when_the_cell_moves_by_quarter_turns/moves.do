# Loaded with -nocutout, so that the keepout stands whole until the cut.
# Cell U1's keepout covers the cell on M1; the wire of N1 starts just
# above its pin A, within clearance of the keepout's top edge: one
# conflict until the cut opens the keepout round the pin.  The wire does
# not touch the pin, so the moves below leave it where it is.  The cell
# then goes away and back, and turns a quarter and back: the keepout it
# carries is still the cut one, so no conflict comes back.  A turn by 45
# degrees is no quarter turn: the keepout is built whole from the image
# again and the conflict returns.
check
cut_keepout 10
check
place U1 600 300 front 0
place U1 300 300 front 0
check
place U1 300 300 front 90
place U1 300 300 front 0
check
place U1 300 300 front 45
place U1 300 300 front 0
check
quit
