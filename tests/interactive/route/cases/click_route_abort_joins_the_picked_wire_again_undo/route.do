# SIG2 is wired whole from U1-3 to R2-1.  A pick in the middle of its wire
# splits it at a new point; aborting the route (with nothing drawn, and
# after a click) takes the point away again and the wire is one again, as
# before the pick (before, the split stayed).  Undoing the aborted route
# gives its click back.
write wire before.w
edit_pick 1000 850
edit_abort
write wire aborted.w
sh cmp before.w aborted.w
edit_pick 1000 850
edit_irt_pt 900 850
write wire drawn.w
edit_abort
write wire aborted_after_a_click.w
sh cmp before.w aborted_after_a_click.w
undo
write wire undone.w
sh cmp drawn.w undone.w
