# The second pair of connectors stands off by more than a pad: the bus
# pass takes only the first pair.  Once the connector is placed level with
# its partner, the pass lines the pair up where it now stands and wires its
# connections as shifted copies too.
bus
place J4 700 600 front 0
bus
check
write wire bus.w
quit
