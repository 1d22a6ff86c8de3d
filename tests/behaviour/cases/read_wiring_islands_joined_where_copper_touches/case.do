# Every net read here is whole already, so nothing is left to route:
# J1 and J2 overlap, the CONTACT wire ends inside J3 off its centre, the
# SHORT wire runs over J6, and the protected CROSS wires cross each other.
report unconnections before_route.unc
check
write wire islands.w
quit
