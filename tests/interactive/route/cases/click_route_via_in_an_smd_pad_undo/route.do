# A via dropped on an SMD pad stands there only as the net's via-at-SMD
# rules allow; the U1 pads are 80 by 24 on the top layer and via_round_30
# is a through via 30 across.  GND has no such rule: no via in its pad
# (with the closest-via choice on, as at start, the route jogs down to the
# nearest legal site off the pad, 1150 615: at 645 the via would come 3
# from the pad).  With the via help off: GND's pad takes none; SIG1 allows
# vias that fit but no through via; SIG2 allows through vias that fit,
# and the via is larger than the pad; VCC allows any, and the via stands.
# Undoing the via and the pick gives the wiring of before the pick.
edit_pick 1150 675
edit_add_via via_round_30
edit_abort
edit_selectclosestvia off
edit_pick 1150 675
edit_add_via via_round_30
edit_abort
edit_pick 1150 775
edit_add_via via_round_30
edit_abort
edit_pick 1150 725
edit_add_via via_round_30
edit_abort
write wire before.w
edit_pick 1450 825
edit_add_via via_round_30
write wire pads.w
undo
undo
write wire undone.w
sh cmp before.w undone.w
