# SIG1 closed on its target pad by a click, then undone click by click:
# one undo opens the connection again with the route up to its last point,
# four give the bare board back (the closing click had deleted the guide
# that the edit state still named).
write wire original.w
edit_pick 540 500
edit_irt_pt 800 500
edit_irt_pt 800 775
edit_irt_pt 1150 775
write wire closed.w
undo
write wire one_back.w
undo
undo
undo
write wire undone.w
