# The clean passes take the wiring up and route it again; undo makes the
# old wires again as new wires.  Undoing the clean must give back the shield
# wires joined to the signal wire they shield (undone.w is routed.w, shield
# records and all); redo gives the cleaned wiring again.  Undoing the route
# itself, one step further back, leaves the board without wiring.
route 10
write wire routed.w
clean 2
write wire cleaned.w
undo
write wire undone.w
redo
write wire redone.w
undo
undo
write wire unrouted.w
quit
