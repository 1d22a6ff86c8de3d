# A's route (east, north-east, north) copied with a mirror onto pins
# farther apart than A's: onto K, whose far pad stands 60 farther west,
# with the mirror that negates x offsets (west, north-west, north), and
# onto L, 60 farther east and below its start, with the mirror that
# negates y offsets (east, south-east, south).  Each copy starts on its
# first pad and ends on its second; the undos give the wiring back byte
# for byte, and check finds no conflict.
write wire before.w
mode copying
edit_pick_copy 300 200
edit_mirror_copy y
edit_copy 1200 200
edit_mirror_copy x
edit_pick_copy 300 200
edit_copy 200 700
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
