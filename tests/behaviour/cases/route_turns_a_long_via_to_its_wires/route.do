# The only via has a pad wide along x, and the connection runs along y: the
# via is turned as its wires are drawn.  The criticize pass, which would turn
# it after routing, is off (critic 0), so the turn seen is the drawing's.
set microvia on
set critic 0
route 5
write wire routed.w
quit
