# The same board without its length rules: the rules file gives every one
# back, so the report lists what the design gave, and the file written
# again is the same.
do lengths.rul
report rules back.rpt (net group group_set fromto)
write rules again.rul
quit
