# The design as read again, its pair at 400: the rules file gives the
# pair the rule the command set.
do rules.rul
report rules back.rpt (class_class region)
quit
