# Pins A and B stand deep inside cell U1's keepout; A's wire leaves west
# and B's north, both through the keepout.  A may leave only to the left:
# cut with a distance, its copy runs out to the left edge of the keepout
# and A's wire is clear.  B may leave every way, so it only gets the
# opening round itself and its wire still crosses the keepout.
check
component_pin_property U1 A (exit_direction left)
set keepout_cut_clearance 5
check
report conflicts conflicts.txt
quit
