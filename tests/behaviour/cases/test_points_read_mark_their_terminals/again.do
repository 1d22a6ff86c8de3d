# The wiring written with its test points is read back into the design:
# the same terminals carry the marks, on the same sides.  Deleting the test
# points and undoing gives them back as they were, the via still probed
# from the back.
read wire marked.w
report testpoint again.rpt
select net A
select net B
delete testpoints
report testpoint gone.rpt
undo
report testpoint restored.rpt
quit
