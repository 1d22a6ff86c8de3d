# The design as read again: the rules file gives every pair of both
# regions the rule the commands set, and written again it is the same.
do rules.rul
report rules back.rpt (class_class region)
write rules again.rul
quit
