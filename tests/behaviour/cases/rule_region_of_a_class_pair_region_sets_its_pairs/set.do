# R1 holds a rule between classes K and L only.  The rule command on the
# region changes that pair's rule (given.rpt), not a rule of the region
# that every object inside it would take; undo puts the pair's rule back
# (undone.rpt), redo sets it again, and the rules file written then sets
# the pair again through the region.
rule region R1 (clearance 450) (width 170)
report rules given.rpt (class_class region)
undo
report rules undone.rpt (class_class region)
redo
write rules rules.rul
quit
