# The wiring written with its test points is read back into the design:
# the same terminals carry the marks, on the same sides.  Deleting the test
# points takes A's via with the stub that led only to it; B's copper area,
# fixed as every area a wires file brings (it reads with the route type),
# keeps its mark.  Undo gives everything back as it was, the via still
# probed from the back, and redo deletes the same again.
read wire marked.w
report testpoint again.rpt
select net A
select net B
delete testpoints
report testpoint gone.rpt
write wire (include testpoint) gone.w
undo
report testpoint restored.rpt
write wire (include testpoint) restored.w
redo
write wire (include testpoint) redone.w
quit
