# The pin M of each STACK carries "serial_node": U1-M, of no net, gets a
# made-up net of its own; U2-M keeps its net MID.  The session lists the
# made-up net with its pin and reads back with the same three nets.
report network network.rpt
write session cells.ses
quit
