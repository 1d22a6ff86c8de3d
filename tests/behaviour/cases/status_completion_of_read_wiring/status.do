# Complete wiring read in without a route pass: every connection is routed
# and none is in trouble, so the status tells the whole board connected.
read wire complete.w
report status complete.rpt
sh grep Completion complete.rpt
# The routes file read into the board cleared of its wiring tells the same,
# after the empty board told none connected.
delete all wires (no_confirm)
report status empty.rpt
sh grep Completion empty.rpt
read routes complete.rte
report status routes.rpt
sh grep Completion routes.rpt
# SIG2 detoured across GND's wire: both nets' connections stay routed but
# cross, and two of the six in trouble take their share off the completion.
delete all wires (no_confirm)
read wire crossed.w
report status crossed.rpt
sh grep Completion crossed.rpt
quit
