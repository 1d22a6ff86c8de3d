# The same board without the pair: the rules file gives each order its own
# parts back, and written again it is the same.
do rules.rul
report rules back.rpt (class_class)
write rules again.rul
quit
