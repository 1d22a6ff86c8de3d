# The signal net asks for parallel shields of the ground net 400 um from
# its edges; each loop is tied to a ground pin by a stub the router routes.
route 10
check
write wire routed.w
quit
