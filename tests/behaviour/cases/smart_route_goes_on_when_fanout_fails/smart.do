# smart route on four layers whose pads cannot escape to vias: the fanout
# fails on every via grid it tries, is taken back, and the route passes
# route the board from its pads, their vias seeded on the last try's grid
# (the design's own, none here) rather than on the coarse grid that failed.
smart_route
check
write wire routed.w
quit
