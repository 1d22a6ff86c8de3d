# A click, a via or a finish with no route picked has nothing to act on:
# each does nothing and the do file goes on (before, a click or a via
# without a route was a bad command and ended the do file).  Nor do they
# take the redo of an undone route away.
edit_irt_pt 540 700
edit_add_via
edit_add_via via_round_30
edit_finish
edit_pick 540 500
edit_irt_pt 540 700
write wire routed.w
undo
undo
edit_irt_pt 540 700
edit_add_via via_round_30
edit_finish
write wire undone.w
redo
redo
write wire redone.w
