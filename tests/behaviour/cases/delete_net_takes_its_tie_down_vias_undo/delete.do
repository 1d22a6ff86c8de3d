# The deferred shields of SB and SC are tied together by vias where they
# cross.  Deleting SB takes its shield wires; the vias, left with shield
# wires of one layer only, go too and SC's shield stays whole.  Undo gives
# back SB with its shield and the vias; redo takes them again.
shield
write wire tied.w
delete net SB
write wire deleted.w
undo
write wire undone.w
redo
write wire redone.w
quit
