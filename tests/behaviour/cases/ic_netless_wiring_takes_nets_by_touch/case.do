# A wire read without a net across the pads of nets A and B joins A and
# reports the short; netless wires that touch only each other become one
# special net (at an end or crossing), and a wire from a pin of no net a
# special net of its own.  A via read without a net at the end of the
# crossing wires joins their net; one touching nothing keeps its own.
report network network.rpt
check
write wire extracted.w
write session extracted.ses
quit
