# Group H's relative rule names both its from-tos with their own values, and
# group set S's names both its groups: each member shows what it was given.
# The rule command reads the same clause for group G, naming U1-3 U2-3
# without values: that member is the one the others keep their deltas to
# (a member the rule never names has no values at all, and the rule then
# holds for no member: the report, which brings the length rules up to
# date, leaves it out).
rule group G (relative_length on (fromto U1-3 U2-3) (fromto U2-3 U3-3) (delta 30))
check
report rules relative.rpt (group_set group)
quit
