# The two bonds of the design are written back as bond records, in the
# wires file, the routes file and the session; a bond joins its pin to its
# pad, so the connections of nets A and B start at the pads and the check
# finds nothing.  Deleted, the bonds leave no record, and read again from
# the wires file they are as they were.
check
write wire bonded.w
write routes bonded.rte
write session bonded.ses
delete wirebond
write wire unbonded.w
read wire bonded.w
write wire bonded_again.w
quit
