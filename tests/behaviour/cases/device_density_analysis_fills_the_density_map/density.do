# Two rows 5 high with a channel between them; two routing layers of pitch
# 0.2 give each half of a row piece 25 tracks across its left edge.
define_row n (area 0 0 20 5) (alignment bottom) (allow_type n_transistor) (allow_orient 0)
define_row p (area 0 10 20 15) (alignment top) (allow_type p_transistor) (allow_orient 0)
dlp_set dp_annealing_seed 1
device_density_analysis
# The map holds the row pieces' halves and the free space around the rows,
# with the crossings and wiring of the placed devices and their nets.
report place_density density.rpt
# A second analysis of the same placement draws the same turns.
device_density_analysis
report place_density again.rpt
