read wire stub.w
write wire before.w
unbreakout
write wire after.w
undo
write wire undone.w
redo
write wire redone.w
quit
