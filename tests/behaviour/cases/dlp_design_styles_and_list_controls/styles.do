# The list controls at their defaults: the transistor types fold, every
# signal layer is ignored and none is a keepout, the extensions are one
# user unit, and the move shares follow the permits (rotation and folding
# off).
dlp_print allow_folding ignore_layers use_layer_shape_as_plc_keepout boundary_extension
dlp_print dp_percentage_swap ch_extend_pitches dp_permit_rotate dp_permit_folding
# A style sets its controls as if typed, so the shares switch every
# permit on and the alias of the pin check follows.
dlp_set dp_design_style single_row_device_level
dlp_print dp_percentage_swap dp_permit_rotate dp_permit_folding dp_check_pin_overlap dp_run_place_compaction
dlp_print dp_penalty_imbalance dp_penalty_area_imbalance dp_penalty_violation detect_overlaps
dlp_set dp_design_style uniheight_std_cell
dlp_print dp_percentage_swap dp_permit_rotate dp_check_pin_blockage detect_overlaps
# Words compare exactly, with the prefixes the modes allow.
dlp_set dp_design_style Custom
dlp_print dp_design_style
dlp_set auto_row_column use_placements
dlp_set auto_row_column ROW
dlp_print auto_row_column
dlp_set ch_compact_style vertically
dlp_set ch_compact_style v
dlp_print ch_compact_style
# A permit switched on gives its kind a share of ten.
dlp_set (dp_percentage_swap (0 0 0 0 0 0)) (dp_permit_swap on)
dlp_print dp_percentage_swap dp_permit_move dp_permit_swap
dlp_set ch_extend_pitches (1 2 3)
dlp_print ch_extend_pitches
# The two extension controls share their pitches.
dlp_set boundary_extension (pitches 2 2 2 2)
dlp_print boundary_extension ch_extend_pitches
dlp_set boundary_extension (user_units 0.5 1 1.5 2)
dlp_print boundary_extension
dlp_set boundary_extension (inch 1 2 3 4)
dlp_set boundary_extension (pitches 1)
dlp_set boundary_extension (user_units 1 2 x 4)
dlp_print boundary_extension
# One array of layer flags: ignoring M1 makes M2 a keepout layer; then
# only M1 is one.
dlp_set ignore_layers (M1 nosuch)
dlp_print ignore_layers use_layer_shape_as_plc_keepout
dlp_set use_layer_shape_as_plc_keepout (M1 nosuch)
dlp_print ignore_layers use_layer_shape_as_plc_keepout
# A name that is no type ends the list; the types before it stay
# foldable, and an empty list leaves none.
dlp_set allow_folding (n_transistor nosuch p_transistor)
dlp_print allow_folding
dlp_set allow_folding ()
dlp_print allow_folding
dlp_reset allow_folding
dlp_set allow_folding n_transistor
