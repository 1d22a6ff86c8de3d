# The rules file keeps every length rule as a rule the file sets again: the
# net's limits, the group's match and the relative tables of the group and
# the group set, members and values, and the elongation settings (before,
# the tables, the limits and the settings were notes, gone when the file
# was run).
report rules given.rpt (net group group_set)
write rules lengths.rul
quit
