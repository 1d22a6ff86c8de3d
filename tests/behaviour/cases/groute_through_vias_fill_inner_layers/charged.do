# N1 to N5 are wired on L1 and L4 through vias at x 600 and still owe their
# pins on U3.  On a board a through via also fills the cells of the inner
# layers L2 and L3 it passes, so the global paths of the open connections
# meet full inner cells at the via column and the route follows them there.
set gtile_size 100
cb_groute 2
route 1
write wire charged.w
quit
