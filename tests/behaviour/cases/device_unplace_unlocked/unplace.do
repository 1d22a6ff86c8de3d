# The locked N3 stays; the others are stacked left of the design, the
# narrow NMOS first, and the row forgets the device attached to it.
define_row p (area 0 26 40 28.5) (alignment top) (allow_type p_transistor) (allow_orient 0) (attached_comp P1)
device_unplace
report rowcolumns rows.rpt
write session cell.ses
# With every device locked none is counted and none moves.
lock component N1 N2 P1
device_unplace
write session locked.ses
