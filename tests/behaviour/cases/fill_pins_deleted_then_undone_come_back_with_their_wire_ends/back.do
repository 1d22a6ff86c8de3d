# Wires of the read-back session end on the fill pins.  Deleting the fill
# pins moves those ends to pseudo pins; undo must give back the fills
# (undone.w is before.w) and end the wires on them again, or the route
# that removes the pins once more meets wires ending on a freed pin.  Redo
# deletes them again (redone.w is gone.w); the route after the last undo
# routes as from the session itself (routed.w).
check_type (include same_net)
write wire before.w (include fill_pins)
delete fill_pin
write wire gone.w (include fill_pins)
undo
write wire undone.w (include fill_pins)
redo
write wire redone.w (include fill_pins)
undo
check
route 1
write wire routed.w
quit
