# The rules file writes as rule clauses what it wrote as notes before,
# lost when the file was run: the via-in-pad switches of a net (each
# sub-item), its minimum area and time-length factor, the PCB's factor,
# as circuit commands the layer sets a class may use (with the exclusive
# switch), and a class pair whose two orders hold rules of their own (the
# other order's rule shared first, then split by a directional command).
report rules given.rpt (pcb net class class_class)
write rules rules.rul
quit
