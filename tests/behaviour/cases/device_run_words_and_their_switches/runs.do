# The checker builds the model and writes nothing back; the spacer and the
# automatic rows leave the devices where they stand, and only the spacer
# and the analyzer say they are done.
define_row n (area 0 0 30 2.5) (alignment bottom) (allow_type n_transistor) (allow_orient 0)
define_row p (area 0 6 30 8.5) (alignment top) (allow_type p_transistor) (allow_orient 0)
device_check
write session before.ses
device_compact_design
device_gen_row
device_density_analysis
write session after.ses
# A word's switches hold for its run alone, over the settings given with
# it; an ECO weight of 0 counts as 1 during the run.
dlp_set dp_penalty_eco 0
device_eco_place do_detail_place on
dlp_print dp_penalty_eco do_detail_place do_eco_place dp_use_eco_weight
# device_iplace keeps the three settings it makes for good.
device_iplace
dlp_print dp_penalty_imbalance dp_permit_rotate auto_row_column do_global_place do_detail_place do_channel_compact
device_align_component
dlp_print gp_poro_iteration dp_run_final_shift dp_check_pin_blockage dp_run_move_n_swap
device_shift_component
device_compact_channel
device_optimizer
dlp_print do_optimizer do_dynamic_folding do_channel_compact
write session placed.ses
# Without rows the analyzer fails without a word of its own.
delete_row all
device_density_analysis
