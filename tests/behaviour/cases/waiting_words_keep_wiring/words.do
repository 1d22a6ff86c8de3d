read wire wires.w
untangle
tangle
balloon 20
reform_conflicts 3
rebus
unbreakout
write wire kept.w
quit
