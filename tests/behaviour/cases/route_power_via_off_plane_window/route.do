# GND's only pad sits on TOP over a window of its plane on BOT: a via under
# the pad meets no plane copper, so the pad is joined only once BOT copper
# reaches the plane beyond the window.
route 5
write wires out.w
quit
