# In IC mode the targets of one box are served along the template's row:
# A's route starts upwards, so the target whose start lies nearest across
# that axis comes first (C, 0 across, before B, 50 across), though B lies
# nearer the template (the order outside IC mode).  The template follows
# each copy, and B's copy would cross C's: C is copied, B is left as it
# was.  Two undos give the wiring before byte for byte, two redos the
# copy; check finds no conflict.
check
write wire before.w
mode copying
edit_pick_copy 550 950
edit_copy 540 440 610 530
write wire copied.w
undo
undo
write wire undone.w
redo
redo
write wire redone.w
check
quit
