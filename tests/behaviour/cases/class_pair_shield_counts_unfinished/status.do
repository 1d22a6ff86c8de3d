# SA and SB are routed side by side, 1000 um apart: clear of each other,
# but within the 2000 um in which the pair of their classes asks for a
# ground shield between them.  No connection is open and nothing
# conflicts, yet both wires wait for their shields, so the design is not
# complete.  Without SB's wiring nothing faces SA: only SB is open.
check
report status before.rpt
sh grep Completion before.rpt
delete net SB
report status after.rpt
sh grep Completion after.rpt
quit
