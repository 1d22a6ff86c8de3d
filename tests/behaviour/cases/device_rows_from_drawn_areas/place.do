# The rows of the two-row inverter chain drawn in the view instead of
# typed: each row takes the box of the outline drawn for it (the p row's
# outline is left open), and the devices land as they do in typed rows.
area add_pt 0 0
area add_pt 30 2.5
area close_poly
define_row n (area digitize) (alignment bottom) (allow_type n_transistor) (allow_orient 0)
area add_pt 0 6
area add_pt 30 6
area add_pt 30 8.5
define_row p (area digitize) (alignment top) (allow_type p_transistor) (allow_orient 0)
define_spacing (type n_transistor n_transistor) (distance 0.5 0)
define_spacing (type p_transistor p_transistor) (distance 0.5 0)
device_gplace
write session gplace.ses
device_place
report dlp_violations violate.rpt
write session placed.ses
