# The same board without those clearances: the rules file gives each back,
# in the order the design lists them, and written again it is the same.
do rules.rul
report rules back.rpt (pcb class_class)
write rules again.rul
quit
