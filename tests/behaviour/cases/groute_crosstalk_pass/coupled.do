# A parallel coupling rule between the classes FAST (net A) and SLOW (B, C
# and D) adds a third global pass to the two asked for.  The board is one
# row of 100 mil tiles, about five tracks across: A runs beside three SLOW
# nets the whole way, more than half the tracks, so it alone is routed
# again on the added pass; each SLOW net has only A beside it.
set gtile_size 100
cb_groute 2
quit
