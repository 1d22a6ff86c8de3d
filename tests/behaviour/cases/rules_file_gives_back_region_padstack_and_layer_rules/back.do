# The same board without those rules: the rules file gives every one back,
# so the report lists what the design gave, the file written again is the
# same and the route lays the same wires.
do rules.rul
report rules back.rpt (net class group group_set fromto class_class padstack region)
write rules again.rul
route 5
write session back.ses
quit
