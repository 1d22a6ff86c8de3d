# Each router word that changes the wiring is one step of undo: smart route
# on the bare board is taken back to no wiring at all (bare.w), and after a
# route the test points, corners, centring and end and junction repairs of
# five words are taken back one word at a time to the routed wiring
# (undone.w is routed.w, test point marks and all), then made again
# (redone.w is after.w).
smart_route
undo
write wire bare.w
route 5
write wire routed.w
testpoint
miter
center
untj
endpoint fix
write wire after.w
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
quit
