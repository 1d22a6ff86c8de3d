# The rules file keeps every rule as one the file sets again: the net's
# limits and its per-layer width, a from-to's rule with its per-layer
# part (both as definitions, which the rule command has no target for),
# the group's match, the relative tables of the group and the group set
# with their members' values, and the elongation settings.  Before, all
# of these were notes, gone when the file was run, and the net's layer
# width was written as the width of the whole net.
report rules given.rpt (net group group_set fromto)
write rules lengths.rul
quit
