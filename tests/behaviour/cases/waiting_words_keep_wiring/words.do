read wire wires.w
untangle
tangle
balloon 20
reform_conflicts 3
shrink_wire
change_width_by_rule
rebus
unbreakout
write wire kept.w
quit
