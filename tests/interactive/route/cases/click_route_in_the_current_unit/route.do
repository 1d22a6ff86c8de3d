# The clicks of click_route_finish given in millimetres: the route points
# are read in the current unit, so the same wire is laid as there.
unit mm
edit_pick 13.716 12.7
edit_irt_pt 20.32 12.7
edit_finish
write wire r.w
