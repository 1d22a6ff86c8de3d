# The signal net asks for a tandem shield of the ground net under it.  The
# shield loop lies on the other layer, so its stub is made without a width:
# it is routed at the signal net's shield width, not the layer's width.
route 10
check
write wire routed.w
quit
