# The PCB rule keeps three object kinds apart across one layer (two by one
# value, the third by another) and every kind between the outer layers;
# the pair K to L keeps pins from areas across two layers.  The rules file
# sets each again with a rule command.
report rules given.rpt (pcb class_class)
write rules rules.rul
quit
