# Group H's relative rule names both its from-tos with their own values, and
# group set S's names both its groups: each member shows what it was given.
# The rule command reads the same clause for group G.
rule group G (relative_length on (fromto U2-3 U3-3) (delta 30))
check
report rules relative.rpt (group_set group)
quit
