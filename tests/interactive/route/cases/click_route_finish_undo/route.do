# The maze search finishes a hand-drawn route.  Undo takes the finish back
# whole: the route stands as drawn, and its edit state with it, so that an
# abort then takes the drawn part away.  Redo gives the finish back.
write wire before.w
write session before.ses
edit_pick 540 500
edit_irt_pt 800 500
write wire drawn.w
edit_finish
write wire finished.w
write session finished.ses
undo
write wire undone.w
redo
write wire redone.w
write session redone.ses
undo
edit_abort
write wire aborted.w
