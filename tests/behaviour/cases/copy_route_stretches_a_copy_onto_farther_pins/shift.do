# Templates copied onto connections whose far pad stands farther right
# than the template's: A's route (east, a diagonal, north) onto B, 60
# farther, where the diagonal runs on and the last leg moves over; onto
# E, 100 farther, where the last leg cannot slide (the diagonal would eat
# it), so the end legs move over and the first one stretches to meet
# them; C's staircase onto D, 80 farther, where the last upright slides
# across and the step before it stretches.  Every copy starts on its
# first pad and ends on the second, six undos give the wiring before back
# byte for byte (undone.w is before.w), and check finds no conflict.
write wire before.w
mode copying
edit_pick_copy 300 200
edit_copy 200 700
edit_pick_copy 300 200
edit_copy 200 1100
edit_pick_copy 900 200
edit_copy 800 700
write wire copied.w
undo
undo
undo
undo
undo
undo
write wire undone.w
check
quit
