# The rules file keeps every rule as one the file sets again: the net's
# limits, a from-to's rule with its per-layer part (a definition of the
# net's from-to: the rule command has no from-to target), the group's
# match, the relative tables of the group and the group set with their
# members' values, and the elongation settings.  Before, all of these were
# notes, gone when the file was run.
report rules given.rpt (net group group_set fromto)
write rules lengths.rul
quit
