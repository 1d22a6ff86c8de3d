# The add-via form's global column asks for "edit_global_add_via" with the
# row's layer.  Without a route picked, or without the gtiles of global
# routing, it adds nothing and records nothing: the route stays on the top
# layer and undo takes back the pick.  A layer that does not exist is
# refused and ends the do file.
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
edit_global_add_via NOSUCH
edit_irt_pt 800 700
