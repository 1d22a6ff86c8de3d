# The signal net asks for a tandem shield of the ground net.  Under its
# layer lies a cut layer, which carries no wires: the shield goes on the
# signal layer beyond it.  A keepout on that layer covers the shield's
# start, which is shortened to clear it rather than the shield dropped.
route 10
check
write wire routed.w
quit
