# A and B cross on the bottom layer, each net holding several wires, the
# crossing wire of B in the middle of its net's list.  Undo of either form
# of the deletion gives the wires file back byte for byte: the wire made
# again goes back to its place, not to the end of B's list.
check
write wire read.w
delete conflicts
write wire conflicts.w
undo
write wire undone.w
redo
write wire redone.w
undo
check
delete conflicts (include fast)
write wire fast.w
undo
write wire fast_undone.w
quit
