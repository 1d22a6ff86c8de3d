# The board's rule allows only the larger of the two vias: where the route
# changes layers it drops that one, not the smaller via the table would
# take without the rule.
route 5
write wires routed.w
check
quit
