# The route finds V1's link to the unplaced V2 already made through J2, so
# J2 takes V2's place and the connection that was to reach V2 goes.  The
# passes and reports after it walk the net's connections again: none may
# still hold the connection that went.
route 5
clean 1
report network network.rep
report order_violations order.rep
check
write wire cleaned.w
quit
