# The track route is one step of undo, like route: with net A selected the
# track route wires net A alone, undo takes it back to the bare channel
# (undone.w is before.w) and redo makes it again (redone.w is after.w).
select net A
write wire before.w
troute
write wire after.w
undo
write wire undone.w
redo
write wire redone.w
quit
