# K and L hold a width on In1.Cu in both orders, and L to K a clearance
# of its own.  The rules file splits the pair with its rule commands and
# then gives both orders their In1.Cu part by a definition.
report rules given.rpt (class_class)
write rules rules.rul
quit
