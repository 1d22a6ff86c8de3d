# A value out of range: the warning names the default, which is kept.
dlp_set gp_tolerance 0
dlp_print gp_tolerance
dlp_set gp_tolerance 0.0000005
dlp_print gp_tolerance
dlp_reset nosuch gp_tolerance
dlp_set (gp_mincut_alpha 1.5) (dp_penalty_group 0) (gp_work_dimension 2) (DP off)
dlp_print gp_mincut_alpha dp_penalty_group gp_work_dimension do_detail_place
# The group comes from the first two letters as typed; a control with a
# match length is found by that many letters and no fewer.
dlp_set dp_QUIT_TEMPERATURE 2
dlp_set DP_QUIT_TEMPERATURE 2
dlp_set x_place_gr 0.25
dlp_set x_place 0.5
dlp_set do_global_place maybe
dlp_print x_place_grid dp_quit_temperature nosuch
dlp_print gp dp
move_attached_comp on
dlp_print move_attached_comp
move_attached_comp
dlp_print move_attached_comp
