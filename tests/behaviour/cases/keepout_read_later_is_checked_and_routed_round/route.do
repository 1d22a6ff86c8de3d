# The straight wire crosses where the wall will stand.
route 5
write wires straight.w
# The wall read after the route: the check meets it at once.
read keepout wall.ses
check
# The wire routed again goes round the wall.
route 5
check
write wires round.w
quit
