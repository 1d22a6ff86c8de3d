read wire wires.w
untangle
tangle
rebus
unbreakout
write wire kept.w
quit
