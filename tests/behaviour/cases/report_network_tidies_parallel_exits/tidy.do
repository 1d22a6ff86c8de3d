# Each net's two wires leave its first pin along one path before they part.
# The network report counts the wiring as the clean-up leaves it: the shared
# piece laid once, a junction where the wires part, three wires and 1000
# mil of copper instead of 1300.  With a net selected only that net is
# tidied; the fixed net C is never changed.  A report takes no undo step:
# once its tidy changed the wiring, the steps before no longer meet it and
# there is nothing to undo; a report that changes nothing leaves them, so
# undo after it takes back the command before (the deletion of B's wires).
select net B
report network selected.rpt
write wire selected.w
unselect all nets
report network all.rpt
write wire tidied.w
undo
delete net B
report network again.rpt
undo
write wire undone.w
redo
write wire redone.w
quit
