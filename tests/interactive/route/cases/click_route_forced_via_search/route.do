# With the forced via search a via is never dropped at once at a bare
# point, even where it may stand: the sites nearby, that point among them,
# are offered, and nothing changes until the user picks one.  Picking the
# point itself drops the via there and the route goes on on BOTTOM.
grid via 10
edit_viasearch force
edit_pick 900 775
edit_irt_pt 900 560
write wire drawn.w
edit_add_via via_round_30
write wire offered.w
sh cmp drawn.w offered.w
edit_select_via_site 900 560
edit_irt_pt 1000 560
write wire picked.w
