# A's route (east, then north-east, then north) copied with the mirror
# that negates x offsets onto K, whose far pin lies west of its start
# instead of east: K's wire runs west, north-west and north.  With the
# snap angle orthogonal, A's diagonal cannot be copied onto L (picked by
# a box on bare board that its connection's line crosses) and the
# command says why.  The undos give the wiring back byte for byte.
write wire before.w
mode copying
edit_pick_copy 300 200
edit_mirror_copy y
edit_copy 1800 1000
edit_mirror_copy off
edit_pick_copy 300 200
edit_snap_angle ortho
edit_copy 1240 1090 1260 1110
edit_snap_angle diag
edit_copy_power off
edit_copy_power on
write wire copied.w
undo
undo
undo
undo
undo
undo
undo
undo
write wire undone.w
check
quit
