# Net A runs straight from U1 to U2 through region R1, whose rule asks for a
# wire of 400 where the layer asks for 150: the routed wire is cut at the
# region's two sides and the piece inside is 400 wide, also after clean-up
# routes it again.  Net B, 200 wide by its own rule, crosses region R2,
# which gives a clearance but no width: B keeps 200 inside the region and
# outside it (before, every piece cut at a region took the layer's 150).
route 5
clean 2
check
write wires region.w
quit
