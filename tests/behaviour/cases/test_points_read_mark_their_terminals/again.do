# The wiring written with its test points is read back into the design:
# the same terminals carry the marks, on the same sides.
read wire marked.w
report testpoint again.rpt
quit
