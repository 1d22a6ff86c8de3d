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
quit
