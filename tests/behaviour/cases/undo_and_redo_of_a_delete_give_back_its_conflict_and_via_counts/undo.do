# A delete counts the conflicts and the vias the wiring keeps, and its row
# in the routing history shows them.  Undo and redo run no check: the
# status and that row must tell of the wiring each of them leaves, the
# conflicts of VCC's crossings back after the undo (3) and gone again after
# the redo (2), and on the routed board VCC's via back (1) and gone (0).
route 1
delete net VCC
report status deleted.rpt
undo
report status undone.rpt
redo
report status redone.rpt
undo
route 2
delete net VCC
report status deleted_routed.rpt
undo
report status undone_routed.rpt
redo
report status redone_routed.rpt
quit
