# While via sites are offered a click picks one: via_rect turned a quarter
# cannot stand at 460 560 beside R1-1 (VCC), the sites nearby are offered,
# and a click a pixel off the site at 460 620 routes there and drops the
# via, as "edit_select_via_site 460 620" does (the journal holds that
# word).  Undone, the sites are offered again; a click on none of them
# lets them go ("edit_cancel_via_site"), and the next click is a route
# point again.
edit_viasearch on
mode edit
edit_click 900 775
edit_click 900 560
edit_click 460 560
write wire drawn.w
edit_add_rotated_via via_rect
edit_click 461 619
write wire site.w
undo
edit_click 700 300
write wire cancelled.w
sh cmp drawn.w cancelled.w
edit_click 300 560
write wire point.w
