# Detailed placement alone: each device goes to the n row that takes its
# orientation, apart at the n spacing, where the annealing finds its wiring
# shortest (N5 before N4); one that no row takes is turned to the
# orientation of the nearest row.
define_row up (area 0 0 20 2.5) (alignment bottom) (allow_type n_transistor) (allow_orient 0)
define_row down (area 0 6 20 8.5) (alignment top) (allow_type n_transistor) (allow_orient 180)
define_spacing (type n_transistor n_transistor) (distance 1 0)
device_dplace
report dlp_violations violate.rpt
write session placed.ses
