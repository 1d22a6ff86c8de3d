# Two vias serve the board.  A via click on the route's end that names
# none leaves the choice to the user: no via, the route stays on the top
# layer (before, the first via of the list was taken unasked).  Naming one
# drops it; a click on the bottom layer follows.
edit_pick 900 775
write wire before.w
edit_add_via
edit_irt_pt 900 775
write wire asked.w
sh cmp before.w asked.w
edit_add_via via_square_30
edit_irt_pt 750 775
write wire named.w
undo
undo
undo
undo
undo
write wire undone.w
