# The board of the row that turns up a column, with a manufacturing grid
# of 5 mil on both layers.  The edge pins partitioning puts on the global
# tiles' sides (multiples of 409.6 mil) lie off that grid; troute moves
# each onto the grid before it inserts wires from it, so every run the
# sweep lays and every corner it turns lies on the grid, and the
# completion joins the rest with nothing left open or in conflict.
grid manufacturing 5
cb_groute 2
troute
check
report status troute.rpt
sh grep "Completion" troute.rpt
write wire pitch.w
quit
