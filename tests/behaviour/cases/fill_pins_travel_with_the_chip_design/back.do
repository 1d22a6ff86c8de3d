check_type (include same_net)
check
write wire back.w (include fill_pins)
edit_rotate_via 100 100 120 120
check
route 1
write wire routed.w (include fill_pins)
quit
