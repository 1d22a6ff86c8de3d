# The same board without the pairs: the rules file gives the tables to L
# to K alone, and written again it is the same.
do rules.rul
report rules back.rpt (class_class)
write rules again.rul
quit
