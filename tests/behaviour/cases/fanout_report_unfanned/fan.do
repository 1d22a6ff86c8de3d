# U1 is fenced on four sides but for its corners: its escape bends round
# the keep-outs.  U2 is walled in on every side: it stays without one and
# is the only pin the report lists.  U3 leaves straight.
report no_fanout before.rpt
fanout
check
report no_fanout after.rpt
write wire fanned.w
quit
