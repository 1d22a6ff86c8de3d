# A on TOP and B on BOTTOM need one via; the via grid has a step of 37 and
# an offset of 3, so the space-tile router places the via only where both
# its x and its y are 3 plus a multiple of 37 (here 1557, 706).
spaceroute 2
check
report status status.txt
write wire routed.w
quit
