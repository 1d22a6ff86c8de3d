# The add-via form's global column asks for "edit_global_add_via" with the
# row's layer.  Without a route picked, or without the gtiles of global
# routing, it adds nothing and records nothing: the route stays on the top
# layer and undo takes back the pick.  Once global routing has made its
# gtiles, the via goes from the route's end to the layer named (the via
# the layer pair takes, though two vias serve the board), and undo takes
# it back.  A layer that does not exist is refused and ends the do file.
edit_global_add_via BOTTOM
edit_pick 900 775
write wire before.w
edit_global_add_via
edit_global_add_via BOTTOM
edit_irt_pt 900 700
undo
write wire after.w
sh cmp before.w after.w
undo
set gtile_size 100
cb_groute 2
route 1
write wire routed.w
edit_pick 1000 775
write wire picked.w
edit_global_add_via BOTTOM
write wire global_via.w
undo
write wire undone.w
sh cmp picked.w undone.w
edit_global_add_via NOSUCH
edit_irt_pt 800 700
