# Cell U1's keepout covers the whole cell on M1.  A metal bar of the cell
# touches pin B, so it carries B's net, and N2's wire leaves the bar's far
# end, 5 short of the keepout's right edge.  A's wire leaves west.  Once A
# may leave only to the left, a cut by a distance makes copies of the
# cell's pins and of its conductors on a net: A's copy runs out to the left
# edge, and the opening round the bar reaches the right edge, so both wires
# are clear.
check
component_pin_property U1 A (exit_direction left)
cut_keepout 5 (cut_type image)
check
quit
