# With the slab decomposition the window must still open the keepout: the
# wire through the window is clear of it, and the net left unrouted finds
# its way through the window too.
check
route 5
check
write wire out.w
quit
