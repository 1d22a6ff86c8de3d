# The clean passes reroute connections and drop dangling wiring; undo must
# give back the routed wiring exactly (undone.w is routed.w) and redo the
# cleaned wiring (redone.w is cleaned.w), each in one step.  SIG2's wire is
# protected: the passes leave it, and it stays protected through both.
route 5
protect net SIG2
write wire routed.w
clean 2
write wire cleaned.w
undo
write wire undone.w
redo
write wire redone.w
quit
