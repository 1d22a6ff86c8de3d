# Fanout escapes U's and V's pads to vias (the escapes and their vias
# carry the fanout mark).  Deleting U-1's escape leaves its connection;
# the clean-up after the delete joins that connection across U-1's via to
# V-1's, and V-1's via, whose only routed wire is its escape on TOP,
# becomes a plain point (the escape loses its mark with it).  Undo makes
# U-1's escape again from the connection it was joined with, and gives it
# back its own fanout mark (undone.w is fanned.w); redo deletes it again
# (redone.w is deleted.w).
fanout 1
write wire fanned.w
edit_delete_wire 877 1000 877 1000
write wire deleted.w
undo
write wire undone.w
redo
write wire redone.w
