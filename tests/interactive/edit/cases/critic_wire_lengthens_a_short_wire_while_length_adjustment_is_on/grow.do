# LONG runs 1000 mil straight between its pads and must be at least 1400.
# Criticism alone finds nothing to tidy in a straight wire; with automatic
# length adjustment on it lengthens LONG into its window as well, and
# leaves FREE, which has no length rule, as it is.  Undo takes the
# lengthening back with the rest of the criticism, redo makes it again,
# and the check then finds no length fault.
write wire original.w
edit_critic_wire 200 200 1400 1000
write wire adjustment_off.w
edit_auto_adjust_length on
edit_critic_wire 200 200 1400 1000
write wire adjusted.w
undo
write wire undone.w
redo
check
