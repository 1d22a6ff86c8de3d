# A keepout in the middle of J1-J2's rows makes the searched middle wire
# and its shifted copies jog round it.  "bus diagonal" gives the bus wires
# diagonal jogs and pin exits where "bus" alone leaves right angles; once
# the bus is done the corners are right angles again, so the route that
# follows draws its own that way.
bus diagonal
check
write wire diagonal.w
delete all wires (no_confirm)
bus
write wire square.w
delete all wires (no_confirm)
route 5
write wire routed.w
quit
