# M3 and M4 each have a routed stub (U6 to U9, U8 to U10) that runs round
# a loop, crossing itself; so has M5.  One click in the multiple-wire mode
# copies M1's route onto M3 and M2's onto M4, and both nets are tidied
# after the copy: each stub is written with its loop cut out at the
# crossing.  M5, which received nothing, keeps its loop.  In the
# single-wire mode a copy of M2's route onto M3 tidies M3 alone.  Undoing
# gives the wiring back byte for byte (undone.w is before.w), loops and
# all, and check counts their crossings again.
write wire before.w
mode copying
edit_pick_copy_mode group
edit_pick_copy 150 150 550 380
edit_copy 200 800
write wire group.w
undo
edit_pick_copy_mode single
edit_pick_copy 250 300
edit_copy 200 700
write wire single.w
undo
undo
undo
write wire undone.w
check
quit
