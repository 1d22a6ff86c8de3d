# The same board without the pair: the rules file gives both orders back,
# their In1.Cu parts too, and written again it is the same.
do rules.rul
report rules back.rpt (class_class)
write rules again.rul
quit
