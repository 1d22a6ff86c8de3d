# SB's wire between S1 and S2 and a loose wire of SB between two vias are
# both shielded by GND, and neither shield is tied down: the shields reach
# no pin of GND, nor does GND's protected loose wire.  Selecting the
# incomplete wires picks SB's loose wire and GND's protected one, not the
# shields; deleting the selection leaves the protected wire, so it leaves
# the same wiring as deleting the incomplete wires.
shield
select incomplete_wires
report selected_objects picked.rpt
delete selected
write wire selected.w
undo
unselect all wires
delete incomplete_wires
write wire incomplete.w
quit
