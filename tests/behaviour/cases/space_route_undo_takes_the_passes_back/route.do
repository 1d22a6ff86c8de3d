# Asked for with "undo", the space-tile passes are one undoable step: N1
# is routed through a via, and M, which passes too close to A, is routed
# again.  Undo puts the wiring back as the board brought it, M's old way
# included; redo makes the routing again, which the check finds clean.
spaceroute 2 undo
write wire routed.w
undo
write wire undone.w
redo
write wire redone.w
check
quit
