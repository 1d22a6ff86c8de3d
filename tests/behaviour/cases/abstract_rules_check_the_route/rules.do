# The abstract rules check the route made of M1: the two pins too close,
# across their two nets, the narrow pin, the pin near the wire's end and
# the via's pad under the wire of its own net; nothing closer than the
# gap, nothing on one net and nothing under another net.  A route check of
# a technology layer is refused with its usage, and outside the abstract
# rules it is only warned of while the verification rules still check the
# cell.
drevo_cmd load("route.rul")
write session route.ses
drevo_cmd load("bad.rul")
quit
