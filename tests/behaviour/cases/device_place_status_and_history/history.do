# Before any run the status has no history to show.
report place_status before.rpt
define_row n (area 0 0 20 2.5) (alignment bottom) (allow_type n_transistor) (allow_orient 0)
define_row p (area 0 6 20 8.5) (alignment top) (allow_type p_transistor) (allow_orient 0)
define_spacing (type n_transistor n_transistor) (distance 0.5 0)
define_spacing (type p_transistor p_transistor) (distance 0.5 0)
dlp_set dp_annealing_seed 1
device_gplace
device_place
# Each run is a row of the history under its command word; the last run's
# cost and estimate close the report.
report place_status after.rpt
# Above verbose level 1 every cost term is listed.
dlp_set verbose_level 2
report place_status terms.rpt
