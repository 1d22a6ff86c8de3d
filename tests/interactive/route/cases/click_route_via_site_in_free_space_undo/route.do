# Via keepouts fill the square round 900 400 but for a hole at 950 400 that
# holds one via_round_30 (30 across) with 10 to spare each way.  A via
# asked for at 900 400 meets a keepout, and so does a via on every point of
# the two grid rings round it (30 and 60 away), the first ones tried; the
# free space round the point still offers the hole.  With the closest-via
# choice on (as at start) the route jogs there and the via drops at
# 950 400; undone, the route ends at 900 400 again.  With via search on the
# hole is offered as a site and picking it does the same.
grid via 10
edit_pick 900 775
edit_irt_pt 900 400
write wire drawn.w
edit_add_via via_round_30
write wire jogged.w
undo
write wire undone.w
sh cmp drawn.w undone.w
edit_viasearch on
edit_add_via via_round_30
edit_select_via_site 950 400
write wire picked.w
sh cmp jogged.w picked.w
