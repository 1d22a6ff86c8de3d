# Two columns of four pads, each on a net to a through pin of a header
# to the right.  With "fanout_bga_mode" 3 every pad escapes down and to the
# left, away from the header: each via stands left of its pad and past its
# row, at the edge of the quadrant nearest the pad (one resolution step
# below the row).
# The setting is a named control of the router, so "set" warns that it is
# no option of its own and keeps it.
set fanout_bga_mode 3
fanout
check
write wire quadrant.w
quit
