# Rails 20 wide: the joins along the row are laid straight at the rails'
# width, and the one join that a keepout inside C1 blocks is left to the
# router, which routes it at that width too (narrowed only where it meets
# the 10-wide pads).  The straight joins stay as they were laid: the router
# does not route them again at the layer's 10.
# The joins left to the router follow corridors no wider than the rails;
# 20 mil outside them leave room round the keepout.
limit gpath_outside 20
proute cell_row (net VDD GND) (component C*)
check
write wire rails.w
report unconnected unconnected.rpt
quit
