# Q1's GND pad is fanned out to a via on the plane; Q2's GND pad asks for
# its way to the plane (a connection looping on the pad).  Copying Q1's
# fanout onto Q2 re-ends that loop at the via copy, which the copy then
# routes, and the via's own way to the plane runs to the nearest terminal
# on the plane (the plane itself, 150 away): no connection runs back from
# the via to the pad it was copied for (that would be 100 long).  Two undos
# give the wiring and the report before, two redos the copy.
report status before.rpt
write wire before.w
mode copying
edit_pick_copy 300 400
edit_copy 800 400
write wire copied.w
report status copied.rpt
undo
undo
write wire undone.w
report status undone.rpt
redo
redo
write wire redone.w
report status redone.rpt
check
quit
