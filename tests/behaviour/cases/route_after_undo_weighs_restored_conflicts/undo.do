# N1's wire, as the design brings it, runs through C's pad; the route
# takes it round C.  Undo brings the wire back with its clearance conflict
# counted, as the check before the first route counted it: the status tells
# of it, redo counts the routed wiring again, and a route after the undo
# finds the same wiring as the first route.  Undoing that undo, after
# another command, counts the routed wiring again too.
check
route 1
write wires first.w
report status routed.rpt
undo
report status undone.rpt
redo
report status redone.rpt
undo
route 1
write wires again.w
report status again.rpt
undo
protect net N2
undo
undo
report status back.rpt
quit
