# The same board without those rules: the rules file gives every one back,
# so the report lists what the design gave and the file written again is
# the same.
do rules.rul
report rules back.rpt (pcb net class class_class)
write rules again.rul
quit
