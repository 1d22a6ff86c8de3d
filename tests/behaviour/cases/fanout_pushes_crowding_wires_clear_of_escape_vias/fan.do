# A pad of net A escaped by the design's wiring: a short wire to a via 24
# mil across.  Net B's wire on BOTTOM passes 18 mil from the via's centre,
# 3 mil inside the clearance (one conflict).  The fanout finds A's escape
# good and keeps it, and pushes B's wire clear of the via: B steps round it
# by 3 mil and the check finds nothing.
check
fanout
check
write wire fanned.w
quit
