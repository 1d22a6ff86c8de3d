# Net A's class asks less clearance than the board. The oblong pad of no
# net keeps the board's, and the conflict check takes the larger of the
# two: a run along y 14.25 passes the pad 0.601 away, under the 0.603 it
# needs, so the router goes round it instead.
route 1
check
write wire routed.w
quit
