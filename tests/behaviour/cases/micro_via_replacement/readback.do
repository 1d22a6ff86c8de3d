# The micro via read back joins SIG1's TOP and BOTTOM wires as the stack
# did, and written again it is the same file.
set microvia on
read wire micro.w
report status status.rpt
sh grep Completion status.rpt
write wire again.w
sh cmp micro.w again.w
# So does the routes file, read into the board without its wiring.
delete all wires (no_confirm)
read routes micro.rte
write routes again.rte
sh cmp micro.rte again.rte
# Written with microvias off, each stack is two vias and no wire joins them
# in the file: read back, the wire of no length on MID ties them again, so
# the net's report lists the wire from via to via as the design had it.
delete all wires (no_confirm)
set microvia off
read wire unset.w
report net SIG1 stack1.rpt
sh grep "WIRE.*VIA.*VIA.*MID" stack1.rpt
report net SIG2 stack2.rpt
sh grep "WIRE.*VIA.*VIA.*MID" stack2.rpt
quit
