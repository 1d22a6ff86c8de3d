# A relative rule keeps its values in the group's members, not in the rule
# record: undoing "rule group H (relative_length ...)" gives H's from-tos
# back the values the design gave them (U1-1 U2-1 kept the delta 500 the
# command gave it, where the design gave 100), also after a redo gave the
# new one again.
rule group H (relative_length on (fromto U1-1 U2-1) (delta 500))
undo
redo
undo
check
report rules undone.rpt (group)
quit
