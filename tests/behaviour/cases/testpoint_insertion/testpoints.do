# One undo takes back the test points a testpoint command gave (the pushed
# via returns to 612 300, the marks go: undone.w is the design's wiring);
# redo gives them again (redone.w is inserted.w).  EXEMPT and UNDER, whose
# rule turns insertion off, have wiring and no test point: they are listed
# as failing.  Undo of delete testpoints gives the marks back.
testpoint
report testpoint inserted.rpt
write wires inserted.w
undo
report testpoint undone.rpt
write wires undone.w
redo
write wires redone.w
check
rule net BESIDE (testpoint (grid 40))
testpoint
write wires moved.w
delete testpoints
report testpoint deleted.rpt
undo
report testpoint undeleted.rpt
quit
