# The board's only via is a via array template: the pins lie on different
# layers, so the route must launch the template's one-cut array to join
# them, and the wiring records it as an array.
route 5
write wires routed.w
check
quit
