# The same design loaded fresh, its named rules changed first: the rules
# file runs to its end and sets them back, so that the report and the file
# written again are those of the first run.
rule class "Critical Analog" (width 300)
rule net "/AFE SRB1" (width 290)
rule class_class "Critical Analog" L (clearance 310)
do rules.rul
report rules back.rpt (pcb net class class_class)
write rules again.rul
quit
