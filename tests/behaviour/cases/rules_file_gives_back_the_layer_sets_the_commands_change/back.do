# The design as read again: the rules file gives OUTER its new layers, makes
# TOP again and gives class L the set, and written again it is the same.
do rules.rul
report rules back.rpt (layerset class)
write rules again.rul
quit
