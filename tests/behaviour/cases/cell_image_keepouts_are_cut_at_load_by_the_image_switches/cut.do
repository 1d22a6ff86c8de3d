# Both cells' keepouts cover them whole on M1, and each pin's wire leaves
# north through the keepout: U1's pin stands 5 below the cell's top, U3's
# 35 below it.  With -cut_by_clearance the images are cut round their pins
# by the rule clearance before the cells take their keepouts: U1's wire is
# clear, U3's still crosses the keepout between its pin's cut and the top.
# With -cut_to_edge each pin runs a channel to the top edge, and both wires
# are clear.
check
quit
