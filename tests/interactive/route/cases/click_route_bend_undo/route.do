# The run bent off the pads of U1 is one click: undo takes it back whole,
# leaving the first run and no trace of the bend, and redo gives it again.
edit_pick 500 960
edit_irt_pt 1100 960
edit_irt_pt 1100 725
undo
write wire undone.w
redo
edit_irt_pt 1150 725
check
write wire redone.w
