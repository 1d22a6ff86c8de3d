# The signal net asks for parallel shields of the ground net 400 um from
# its edges; each loop is tied to a ground pin by a stub the router routes.
# The loops are narrower than the net's wires: a stub routed as wide as
# the wires stood out of its loop's end into the shield gap, and the
# passes kept finding those conflicts.  At the loop's width the stubs keep
# the gap and the second pass ends clean.
route 10
check
write wire routed.w
quit
