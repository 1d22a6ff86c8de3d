# Setting an option of interactive routing in the middle of a route changes
# no wiring: each option word leaves the history as it was, so undo still
# takes the clicks back one by one, the pick last.
edit_pick 900 775
edit_irt_pt 900 701
write wire drawn.w
edit_selectclosestvia off
edit_irt_pt 700 701
edit_viasearch on
edit_checking on
edit_autopush off
edit_selectclosestvia on
undo
write wire undone.w
sh cmp drawn.w undone.w
undo
undo
undo
write wire picked_none.w
# The setup form shows the options as they stand: filling it keeps the
# forced via search, and a via asked for at a bare point is still offered
# as sites rather than dropped there.
grid via 10
edit_viasearch force
setup_form pcb_rules
edit_pick 900 775
edit_irt_pt 900 700
write wire before.w
edit_add_via via_round_30
write wire offered.w
sh cmp before.w offered.w
edit_abort
