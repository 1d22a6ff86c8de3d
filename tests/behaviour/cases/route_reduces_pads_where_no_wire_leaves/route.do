# Two headers of through-hole pins whose padstack offers a 400 pad on the
# layers a pin is not wired on.  Switched on before routing, reduction
# gives every pin the small pad on both layers; each connection the router
# then attempts gives its pins back the whole pad where its wire leaves
# them.  Net A is routed on F.Cu: pins 1 keep 1000 there and 400 on B.Cu;
# pins 2, on no net, stay reduced on both layers.
reduce_padstack on
route 2
write gerber pads
write wires pads.w
quit
