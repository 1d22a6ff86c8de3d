# A and B cross on BOT, the one layer their pads are on, and BOT is taken
# out of routing: neither can be routed again.  The filter pass throws the
# first one it fails away; the second then crosses nothing, so its failed
# re-route keeps its old wiring: one connection is given up, not both.
unselect layer BOT
check
filter 1
report unconnections
write wire crossed.w
quit
