# U1 is a pad on the top and U2 one on the bottom, under ground pours on
# both layers that the editor fills again around what is routed through
# them: A's connection takes a via inside the pours, as the ground net's
# own connection between its pads does.
route 3
write wire pour.w
report unconnections open.txt
quit
