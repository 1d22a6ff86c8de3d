# The same board with the through-via charge turned off: the inner cells at
# the via column look empty to the global router, which then reports fewer
# overflows, and the route takes other paths.
set gr_pcb_thru_via 0
set gtile_size 100
cb_groute 2
route 1
write wire uncharged.w
quit
