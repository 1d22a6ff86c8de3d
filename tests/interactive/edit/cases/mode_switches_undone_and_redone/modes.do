write wire original.w
# The switch is a step of the undo list: undone, the measure mode is back
# and its click deletes nothing.
mode delete wire
undo
edit_click 800 600
write wire mode_undone.w
# Redone, the delete mode is back and its click deletes the wire.
redo
edit_click 800 600
write wire mode_redone.w
# Undo takes back the delete, then the switch.
undo
undo
edit_click 800 600
write wire both_undone.w
# A mode with no mouse behaviour of its own does not go on deleting under
# the name of the mode before it.
mode delete wire
mode edit keepout
edit_click 800 600
write wire other_mode.w
# The measure mode measures a drag from the press to the release.
mode measure
demo_event 0 1 540 500 1 0 0 0 0
demo_event 0 4 800 775 1 0 0 0 0
demo_event 0 2 800 775 1 0 0 0 0
