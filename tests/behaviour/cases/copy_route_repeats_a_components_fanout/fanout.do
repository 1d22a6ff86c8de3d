# Q1's two pads are fanned out to vias, one up and one down.  Picked by
# its body, Q1 is the template: its pad-to-via wires take the fanout
# attribute, and a box over Q2 (placed like Q1) repeats both escapes there,
# each via copied at the same offset from its pad, the pad's connection to
# its test point now running on from the via.  Q3 is turned a quarter, so
# no pad of it lies where Q1's pads would: nothing is copied.  A box on
# bare board finds no component; with nothing picked there is no template.
# Five undos give the wiring back byte for byte (undone.w is before.w),
# five redos the copies (redone.w is fanned.w); check finds no conflict.
check
write wire before.w
mode copying
edit_copy 300 300
edit_pick_copy 300 300
edit_copy 1800 1100
edit_copy 1300 300
edit_copy 800 300
write wire fanned.w
undo
undo
undo
undo
undo
write wire undone.w
redo
redo
redo
redo
redo
write wire redone.w
check
quit
