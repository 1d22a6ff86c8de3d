# Pin snapping chosen before the first routing command holds: the IC
# defaults that the pick puts in do not take it back.
edit_pin_snap on
edit_pick 540 500
setup_form pcb_rules
evaluate (@iroute_pin_snap)
