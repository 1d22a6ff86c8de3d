# The same design loaded fresh: the rules file sets what it holds, and the
# report and the file written again are those of the first run.
do rules.rul
report rules back.rpt (pcb net class class_class)
write rules again.rul
quit
