# PROBE's via stands on the test grid, clear of PASS's wire as a via (8)
# and not as a test point (30 between wires and test points).  The test
# point stays on that via: PASS's wire is pushed out of its probe area, and
# no via is added.  Undo puts PASS's wire back straight and takes the mark
# off; redo pushes it again, and the check finds no conflict.
check
testpoint
write wires (include testpoint) probe.w
undo
write wires (include testpoint) undone.w
redo
check
quit
