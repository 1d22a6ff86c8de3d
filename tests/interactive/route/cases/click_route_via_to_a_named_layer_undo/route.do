# A board of three layers.  A via named with a layer takes the route to
# that layer, not to the alternate one (INNER): the click after it runs on
# BOTTOM.  Undo gives the wiring before the pick back.  A layer that is no
# routing layer is refused, as a via of no such name is, and the do file
# stops.
edit_pick 900 775
write wire before.w
edit_add_via via_square_30 BOTTOM
edit_irt_pt 750 775
write wire bottom.w
undo
undo
undo
write wire undone.w
sh cmp before.w undone.w
edit_pick 900 775
edit_add_via via_square_30 NOWHERE
write wire never.w
