# U is a column of eight long pads at a 20 mil pitch turned 45 degrees;
# each pad goes to a test point 500 mil to the right.  The fanout gives
# every pad two protected stubs along its long axis: side by side, the
# stubs' ends form a row.  The route starts each pin's connection from the
# end of its own stub, whose copper covers that end in the search: every
# end must still grow its way out, so all eight nets are routed, with no
# conflict (the oracle counts the same on routed.w).
fanout (radial_wires on)
write wire stubs.w
route 10
check
write wire routed.w
quit
