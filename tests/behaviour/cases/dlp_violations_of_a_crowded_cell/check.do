# The checker on a cell as its designer left it: N1 and N2 closer than the
# n spacing, P1 and P3 overlapping, N4 past the row's end and outside the
# design, P2 between the rows; the report names each conflict with its
# area, and a placement run afterwards leaves none.
define_row n (area 0 0 30 2.5) (alignment bottom) (allow_type n_transistor) (allow_orient 0)
define_row p (area 0 6 30 8.5) (alignment top) (allow_type p_transistor) (allow_orient 0)
define_spacing (type n_transistor n_transistor) (distance 0.5 0)
define_spacing (type p_transistor p_transistor) (distance 0.5 0)
device_check
report dlp_violations crowded.rpt
device_place
report dlp_violations placed.rpt
