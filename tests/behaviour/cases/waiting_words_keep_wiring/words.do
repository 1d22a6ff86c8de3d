read wire wires.w
untangle
tangle
shrink_wire
change_width_by_rule
pre_route_compaction
rebus
unbreakout
write wire kept.w
quit
