# The signal pin's component reaches beyond its pin along the wire.  With
# shield trimming on, the shields keep off the whole component: both start
# past the component's far pin, where without trimming they would start at
# the signal pin's own box.
set shield_trim 1
route 10
check
write wire routed.w
quit
