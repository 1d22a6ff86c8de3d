# The test-point pass marks each test point probed from the side it was
# found on.  A rule that names no side probes the back alone (UNSET), as
# one that names the back does (BACK); the front rule's via is probed from
# the front (FRONT); a rule for both sides tries the back first (BOTH).  A
# pin of a component placed on the back, taken on the front (PIN_FRONT),
# is a front test point: the report lists it there and not on the wrong
# side.  The written test points carry the same sides; undo and redo give
# them back.
testpoint
report testpoint sides.rpt
write wires (include testpoint) sides.w
undo
write wires (include testpoint) undone.w
redo
write wires (include testpoint) redone.w
quit
