# In the multiple-wire mode one box picks M1's and M2's routes (M1 dips
# south, M2 rises north) as one group; M2's start pad U3 is the group's
# base.  One click at U7, where U3's copy goes, copies M2 onto M4 there
# and M1 onto M3, as far from U7 as U1 is from U3, each with its own
# shape.  After undoing that copy, a toggle on M1's wire takes M1 out of
# the group: the same click copies M2 alone.  Undoing the copy and the
# toggle gives the wiring back byte for byte (undone.w is before.w).
write wire before.w
mode copying
edit_pick_copy_mode group
edit_pick_copy 150 150 550 380
edit_copy 200 800
write wire copied.w
undo
edit_toggle_pick_copy 250 200
edit_copy 200 800
write wire without_m1.w
undo
undo
write wire undone.w
check
quit
